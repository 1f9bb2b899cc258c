// The ".vrk" archive writer: members are collected in memory and written as a header
// of "SIZE NAME\n" lines ended by "-\n", followed by the members' bytes in header order.
#include <cstdint>
#include <cstring>

#include "databuild.h"

enum {
  vrk_line_max = 1023,  // bytes of one header line with its line feed, as the reader takes them
};

// Only names the reader hands back unchanged: it folds runs of '/' into one and the game
// refuses "..", so such names would not be found under the name they were stored with.
static int vrk_name_ok(const char *name) {
  if (!*name || *name == '/') return 0;
  const char *part = name;
  for (const char *p = name;; p++) {
    unsigned char c = (unsigned char)*p;
    if (c == '\\' || (c && c < 0x20) || c == 0x7f) return 0;
    if (c && c != '/') continue;
    size_t length = (size_t)(p - part);
    if (length == 0 || (length == 1 && part[0] == '.') ||
        (length == 2 && part[0] == '.' && part[1] == '.'))
      return 0;
    if (!*p) return 1;
    part = p + 1;
  }
}

static int same_ignoring_case(const std::string &a, const char *b) {
  size_t length = strlen(b);
  if (a.size() != length) return 0;
  for (size_t i = 0; i < length; i++) {
    unsigned char x = (unsigned char)a[i], y = (unsigned char)b[i];
    if (x >= 'A' && x <= 'Z') x += 'a' - 'A';
    if (y >= 'A' && y <= 'Z') y += 'a' - 'A';
    if (x != y) return 0;
  }
  return 1;
}

// The header line of one member, with its line feed.
static std::string vrk_header_line(const vrk_member &member) {
  return std::to_string(member.bytes.size()) + " " + member.name + "\n";
}

int vrk_add(vrk_archive *archive, const char *name, const byte_buffer &bytes) {
  if (!vrk_name_ok(name) || bytes.size() > (size_t)INT32_MAX) return 0;
  // The game finds a member by its name ignoring case: a second one would never be read.
  for (const vrk_member &member : archive->members)
    if (same_ignoring_case(member.name, name)) return 0;
  vrk_member member = {name, bytes};
  if (vrk_header_line(member).size() > vrk_line_max) return 0;
  archive->members.push_back(member);
  return 1;
}

int vrk_write(const vrk_archive *archive, byte_buffer *out) {
  std::string header;
  size_t data_size = 0;
  for (const vrk_member &member : archive->members) {
    header += vrk_header_line(member);
    data_size += member.bytes.size();
  }
  header += "-\n";
  // Offsets and sizes are 32-bit signed in the reader.
  if (header.size() + data_size > (size_t)INT32_MAX) return 0;
  out->assign(header.begin(), header.end());
  for (const vrk_member &member : archive->members)
    out->insert(out->end(), member.bytes.begin(), member.bytes.end());
  return 1;
}
