// The gzip member writer. The header is written here rather than by zlib's gzip mode
// so that every byte of it is fixed: no name, modification time 0, one OS byte for
// every build host.
#include <zlib.h>

#include "databuild.h"

static const unsigned char gzip_header[10] = {
    0x1f, 0x8b,              // magic
    0x08,                    // deflate
    0x00,                    // no flags: no name, comment, extra field or header CRC
    0x00, 0x00, 0x00, 0x00,  // modification time: none
    0x02,                    // extra flags: slowest, best compression
    0xff,                    // operating system: unknown
};

static void put_le32(byte_buffer *out, uint32_t value) {
  for (int i = 0; i < 4; i++) out->push_back((unsigned char)(value >> (8 * i)));
}

// Raw deflate of data appended to out.
static int deflate_raw(const unsigned char *data, size_t size, byte_buffer *out) {
  z_stream zs = {};
  if (deflateInit2(&zs, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return 0;
  size_t start = out->size();
  out->resize(start + deflateBound(&zs, (uLong)size));
  zs.next_in = (Bytef *)data;
  zs.avail_in = (uInt)size;
  zs.next_out = out->data() + start;
  zs.avail_out = (uInt)(out->size() - start);
  int result = deflate(&zs, Z_FINISH);
  out->resize(start + zs.total_out);
  deflateEnd(&zs);
  return result == Z_STREAM_END;
}

int gzip_write(const unsigned char *data, size_t size, byte_buffer *out) {
  // One deflate call takes at most 4 GiB less one, and the trailer's length is 32-bit.
  if (size > 0xffffffffu) return 0;
  out->assign(gzip_header, gzip_header + sizeof gzip_header);
  if (!deflate_raw(data, size, out)) return 0;
  put_le32(out, (uint32_t)crc32(0, data, (uInt)size));
  put_le32(out, (uint32_t)size);
  return 1;
}
