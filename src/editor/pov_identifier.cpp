// File names as POV-Ray identifiers. The folder's last '/' is kept and so becomes a
// leading '_', which also keeps a name out of POV-Ray's reserved words.
#include <cstring>

#include "data/vfile.h"
#include "editor/pov_export.h"

static int pov_identifier_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

void pov_write_identifier(vfile *f, const char *name) {
  if (*name == '@') name++;
  const char *slash = strrchr(name, '/');
  if (slash) name = slash;
  const char *dot = strrchr(name, '.');
  const char *end = dot ? dot : name + strlen(name);
  if (name < end && *name >= '0' && *name <= '9') vfile_putc(f, '_');
  for (const char *c = name; c < end; c++) vfile_putc(f, pov_identifier_char(*c) ? *c : '_');
}
