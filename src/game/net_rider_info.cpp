// The rider-info text that tells other clients how a rider looks:
// "bike|gear|bike graphics|wheel graphics|helmet\nnumber\nname".
#include <cstdio>
#include <cstring>

#include "game/net_protocol.h"

static const char *net_or_empty(const char *text) { return text ? text : ""; }

int net_rider_info_format(char *out, int size, const char *const texts[net_rider_info_texts],
                          const char *number) {
  if (size <= 0) return 0;
  const char *bike = net_or_empty(texts[net_rider_bike]);
  const char *name = net_or_empty(texts[net_rider_name]);
  number = net_or_empty(number);
  size_t total = strlen(number) + 6;
  for (int i = 0; i < net_rider_info_texts; i++) total += strlen(net_or_empty(texts[i]));
  int length;
  if (total < (size_t)size) {
    length = snprintf(out, (size_t)size, "%s|%s|%s|%s|%s\n%s\n%s", bike,
                      net_or_empty(texts[net_rider_gear]),
                      net_or_empty(texts[net_rider_bike_graphics]),
                      net_or_empty(texts[net_rider_wheel_graphics]),
                      net_or_empty(texts[net_rider_helmet]), number, name);
  } else {
    // Too long even so: the text is cut at the buffer, never past it.
    length = snprintf(out, (size_t)size, "%s\n%s\n%s", bike, number, name);
  }
  return length < size ? length : size - 1;
}

void net_rider_info_split(char *text, char *texts[net_rider_info_texts], char number[4]) {
  for (int i = 0; i < net_rider_info_texts; i++) texts[i] = nullptr;
  number[0] = 0;
  char *line_end = strchr(text, '\n');
  if (line_end) *line_end = 0;
  char *field = text;
  for (int i = 0; i <= net_rider_helmet && field; i++) {
    texts[i] = field;
    if (i == net_rider_helmet) break;
    char *bar = strchr(field, '|');
    if (bar) *bar++ = 0;
    field = bar;
  }
  if (!line_end) return;
  char *number_text = line_end + 1;
  char *number_end = strchr(number_text, '\n');
  if (number_end) {
    *number_end = 0;
    texts[net_rider_name] = number_end + 1;
  }
  // A number line without a name after it still gives the number.
  size_t n = strnlen(number_text, 3);
  memcpy(number, number_text, n);
  number[n] = 0;
}
