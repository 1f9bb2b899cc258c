// The race-server datagrams: exact bytes of everything the client sends, the
// password proof, the parser's length checks, the rider-info text, the reliable
// receiver and "host[:port]".
#include "game/net_protocol.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "data/rmd160.h"

namespace {

using bytes = std::vector<uint8_t>;

// The builder's return value sets how much of the buffer is compared, so a wrong length fails a
// test just as a wrong byte does. Bytes written beyond that length are not looked at.
bytes built(const std::function<int(uint8_t *)> &build) {
  uint8_t out[net_datagram_max];
  // The filler makes a byte that the builder counts but never writes come out as 0xee instead of a
  // stray zero that might match.
  memset(out, 0xee, sizeof out);
  int length = build(out);
  return bytes(out, out + length);
}

// Little-endian word, for writing expected datagrams by hand.
bytes le(uint32_t v) { return {(uint8_t)v, (uint8_t)(v >> 8), (uint8_t)(v >> 16), (uint8_t)(v >> 24)}; }

// Joins fields in wire order with no padding between them, so an expected datagram reads left to
// right like the layout it describes.
bytes cat(std::initializer_list<bytes> parts) {
  bytes all;
  for (const bytes &p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

bytes text_bytes(const std::string &s) { return bytes(s.begin(), s.end()); }

// The bytes within conn and within race all differ, so a wrong byte order cannot pass unnoticed:
// conn must go out as 0d 0c 0b 0a.
const uint32_t slot = 3, conn = 0x0a0b0c0d, race = 0x11223344;

TEST(NetPacketsOut, GoldenBytes) {
  // Rising values from 0x40 make a shifted, reordered or shortened copy of the frame visible in
  // the comparison.
  uint8_t frame[rider_frame_size_v5];
  for (int i = 0; i < rider_frame_size_v5; i++) frame[i] = (uint8_t)(0x40 + i);
  // Slot and connection id follow the type byte in the rows from client info on; the "no slot" row
  // writes its own pair because its values differ.
  const bytes head = cat({le(slot), le(conn)});
  struct row {
    const char *name;
    std::function<int(uint8_t *)> build;
    bytes expected;
  };
  // Offsets follow from the parts. A reliable datagram has type 1 + head 8 + sequence 4 + sub-type
  // 1 = 14 bytes before its payload. Client info has 1 + 8 + 4 for the proof + 28 zeros = 41 bytes
  // before its text. Texts run to the end of the datagram with no terminating NUL, so the length
  // alone marks where they stop.
  const row rows[] = {
      {"hello", [](uint8_t *o) { return net_build_hello(o, 0); },
       cat({{0, 0, 0, 0, 0}, le(0), le(3)})},
      {"hello with password", [](uint8_t *o) { return net_build_hello(o, 1); },
       cat({{0, 1, 0, 0, 0}, le(0), le(3)})},
      {"client info", [](uint8_t *o) { return net_build_client_info(o, slot, conn, nullptr, "a|b\n7\nx"); },
       cat({{3}, head, le(0), bytes(28, 0), text_bytes("a|b\n7\nx")})},
      {"track ack", [](uint8_t *o) { return net_build_track_ack(o, slot, conn, race); },
       cat({{5}, head, le(race)})},
      {"rider ack", [](uint8_t *o) { return net_build_rider_ack(o, slot, conn, race, 40); },
       cat({{7}, head, le(race), le(40)})},
      {"ready", [](uint8_t *o) { return net_build_ready(o, slot, conn, race); },
       cat({{9}, head, le(race)})},
      {"bike state",
       [&](uint8_t *o) { return net_build_bike_state(o, slot, conn, race, 0x1000, 0x2000, frame); },
       cat({{11}, head, le(race), le(0x1000), le(0x2000), bytes(frame, frame + rider_frame_size_v5)})},
      {"restart request", [](uint8_t *o) { return net_build_restart_request(o, slot, conn); },
       cat({{13}, head, le(1)})},
      {"restart", [](uint8_t *o) { return net_build_restart(o, slot, conn, race + 1); },
       cat({{14}, head, le(race + 1)})},
      {"disconnect", [](uint8_t *o) { return net_build_disconnect(o, slot, conn); },
       cat({{15}, head})},
      {"no slot", [](uint8_t *o) { return net_build_disconnect(o, net_no_slot, 0); },
       cat({{15}, le(40), le(0)})},
      {"reliable rider info",
       [](uint8_t *o) { return net_build_reliable_rider_info(o, slot, conn, 5, "k|||\n1\nn"); },
       cat({{17}, head, le(5), {3}, text_bytes("k|||\n1\nn")})},
      {"reliable chat", [](uint8_t *o) { return net_build_reliable_chat(o, slot, conn, 6, "hi"); },
       cat({{17}, head, le(6), {19}, text_bytes("hi")})},
      {"gate report",
       [](uint8_t *o) { return net_build_reliable_gate_report(o, slot, conn, 7, race, 2, 900); },
       cat({{17}, head, le(7), {21}, le(race), le(2), le(900)})},
      {"ack", [](uint8_t *o) { return net_build_ack(o, slot, conn, 8); },
       cat({{18}, head, le(8)})},
  };
  for (const row &r : rows) EXPECT_EQ(built(r.build), r.expected) << r.name;
}

// The limits differ by datagram kind, and 1200 characters exceed the largest of them. Full sizes
// come to 14 + 466 = 480, 14 + 464 = 478 and 41 + 981 = 1022 bytes.
TEST(NetPacketsOut, TextsAreCutAtTheirLimits) {
  const std::string long_text(1200, 'z');
  struct row {
    const char *name;
    std::function<int(uint8_t *)> build;
    int header;
    int most;
  };
  const row rows[] = {
      {"chat", [&](uint8_t *o) { return net_build_reliable_chat(o, slot, conn, 0, long_text.c_str()); },
       14, 466},
      {"reliable rider info",
       [&](uint8_t *o) { return net_build_reliable_rider_info(o, slot, conn, 0, long_text.c_str()); },
       14, 464},
      {"client info",
       [&](uint8_t *o) { return net_build_client_info(o, slot, conn, nullptr, long_text.c_str()); },
       41, 981},
  };
  for (const row &r : rows) {
    bytes b = built(r.build);
    // This has to stop the test on failure, because the next check forms an iterator at the header
    // offset, which a shorter datagram would not have.
    ASSERT_EQ((int)b.size(), r.header + r.most) << r.name;
    EXPECT_EQ(bytes(b.begin() + r.header, b.end()), bytes(r.most, 'z')) << r.name;
  }
  // A 500-character chat line goes out as its first 466 bytes.
  std::string line;
  // A run of one letter cannot tell which part of a text survived. With the cycling alphabet,
  // keeping the last 466 characters would start at index 34, an 'i', instead of 'a'.
  for (int i = 0; i < 500; i++) line += (char)('a' + i % 26);
  bytes b = built([&](uint8_t *o) { return net_build_reliable_chat(o, slot, conn, 0, line.c_str()); });
  EXPECT_EQ(std::string(b.begin() + 14, b.end()), line.substr(0, 466));
}

// The proof sits at offset 9, after the type byte, slot and connection id. The digest bytes f4 8b
// 20 8a are taken as one word with the first byte highest and sent little-endian as 8a 20 8b f4.
// An empty password still hashes the id, while a null one sends four zeros, so the two must stay
// distinct.
TEST(NetPassword, ProofIsTheFirstDigestWordReversed) {
  struct row {
    const char *password;
    uint32_t conn_id;
    bytes expected;  // bytes 9..12 of the client info
  };
  // Digests of password + little-endian id worked out apart from this code:
  // RIPEMD-160("secret" 04 03 02 01) = f48b208a..., RIPEMD-160(07 00 00 00) = d875e060...
  const row rows[] = {
      {"secret", 0x01020304, {0x8a, 0x20, 0x8b, 0xf4}},
      {"", 7, {0x60, 0xe0, 0x75, 0xd8}},
      {nullptr, 7, {0, 0, 0, 0}},
  };
  for (const row &r : rows) {
    bytes b = built([&](uint8_t *o) { return net_build_client_info(o, 0, r.conn_id, r.password, ""); });
    EXPECT_EQ(bytes(b.begin() + 9, b.begin() + 13), r.expected) << (r.password ? r.password : "null");
  }
  // And against the game's own hash, for a longer password.
  const char *password = "a much longer password than one block of sixty-four bytes holds, surely";
  // The same id as the 0x12345678 passed below, laid out little-endian as the proof hashes it.
  uint8_t id[4] = {0x78, 0x56, 0x34, 0x12};
  rmd160_ctx ctx;
  rmd160_init(&ctx);
  // The length leaves out the terminating NUL, so the id bytes follow the last character directly.
  // At 71 characters the password crosses a 64-byte hash block.
  rmd160_update(&ctx, password, strlen(password));
  rmd160_update(&ctx, id, 4);
  rmd160_final(&ctx);
  bytes b = built([&](uint8_t *o) { return net_build_client_info(o, 0, 0x12345678, password, ""); });
  EXPECT_EQ(bytes(b.begin() + 9, b.begin() + 13),
            (bytes{ctx.digest[3], ctx.digest[2], ctx.digest[1], ctx.digest[0]}));
}

// One result shared by the parsing tests and overwritten by each parse, so its fields must be
// checked before the next datagram is parsed.
net_server_packet parsed;

int parse(const bytes &b) { return net_parse_server_packet(&parsed, b.data(), (int)b.size()); }

TEST(NetPacketsIn, FixedFieldsAndLengths) {
  // Distinct values in steps of 7, up to 133, show a digest copied from the wrong offset.
  bytes digest(20);
  for (int i = 0; i < 20; i++) digest[i] = (uint8_t)(i * 7);
  // A null check means that only acceptance and the type are tested for that row.
  struct row {
    const char *name;
    bytes datagram;
    int accepted;
    std::function<void()> check;
  };
  // Short rows end one byte or more before their fixed part does: accept needs 1 + 3 × 4 = 13
  // bytes and is refused at 12, race needs 1 + 4 × 4 + 20 = 37 and is refused at 36. Text after
  // the fixed part may be empty. An unknown reliable sub-type is still accepted and passed on,
  // whereas an unknown datagram type is refused.
  const row rows[] = {
      {"empty", {}, 0, nullptr},
      {"server full", {1}, 1, nullptr},
      {"accept", cat({{2}, le(4), le(99), le(4)}), 1,
       [] { EXPECT_EQ(parsed.slot, 4u); EXPECT_EQ(parsed.conn_id, 99u); EXPECT_EQ(parsed.version, 4u); }},
      {"accept short", cat({{2}, le(4), le(99), {4, 0, 0}}), 0, nullptr},
      {"race", cat({{4}, le(race), le(7680), le(3), le(640), digest, text_bytes("ostvane")}), 1,
       [&] {
         EXPECT_EQ(parsed.race_id, race);
         EXPECT_EQ(parsed.time_limit, 7680u);
         EXPECT_EQ(parsed.laps, 3u);
         EXPECT_EQ(parsed.gate_delay, 640u);
         EXPECT_EQ(bytes(parsed.digest, parsed.digest + 20), digest);
         EXPECT_STREQ(parsed.text, "ostvane");
       }},
      {"race without a name", cat({{4}, le(1), le(0), le(1), le(0), digest}), 1,
       [] { EXPECT_STREQ(parsed.text, ""); }},
      {"race short", cat({{4}, le(1), le(0), le(1), le(0), bytes(19)}), 0, nullptr},
      {"rider info", cat({{6}, le(race), le(12), text_bytes("b|g\n5\nn")}), 1,
       [] { EXPECT_EQ(parsed.slot, 12u); EXPECT_EQ(parsed.text_length, 7); EXPECT_STREQ(parsed.text, "b|g\n5\nn"); }},
      {"start", cat({{8}, le(race), le(40)}), 1, [] { EXPECT_EQ(parsed.slot, 40u); }},
      {"start short", cat({{8}, le(race), {40}}), 0, nullptr},
      {"time", cat({{10}, le(race), le(5000), le(4990)}), 1,
       [] { EXPECT_EQ(parsed.server_tick, 5000u); EXPECT_EQ(parsed.echo, 4990u); }},
      {"value", cat({{13}, le(0xdeadbeef)}), 1, [] { EXPECT_EQ(parsed.value, 0xdeadbeefu); }},
      {"new race", cat({{14}, le(race + 1)}), 1, [] { EXPECT_EQ(parsed.race_id, race + 1); }},
      {"new race short", {14, 1, 2, 3}, 0, nullptr},
      {"disconnect", {15}, 1, nullptr},
      {"message", cat({{16}, text_bytes("Server closing")}), 1,
       [] { EXPECT_STREQ(parsed.text, "Server closing"); }},
      {"message with a NUL inside", {16, 'a', 0, 'b'}, 1, [] { EXPECT_EQ(parsed.text_length, 3); }},
      {"reliable text", cat({{17}, le(2), {19}, text_bytes("hello")}), 1,
       [] { EXPECT_EQ(parsed.sequence, 2u); EXPECT_EQ(parsed.sub_type, 19); EXPECT_STREQ(parsed.text, "hello"); }},
      {"reliable of another sub-type", cat({{17}, le(2), {77}}), 1,
       [] { EXPECT_EQ(parsed.sub_type, 77); }},
      {"reliable short", cat({{17}, le(2)}), 0, nullptr},
      {"gate report short", cat({{17}, le(2), {21}, le(race), {0, 0, 0}}), 0, nullptr},
      {"ack", cat({{18}, le(9)}), 1, [] { EXPECT_EQ(parsed.sequence, 9u); }},
      {"client type", cat({{3}, bytes(60)}), 0, nullptr},
      {"type 12", cat({{12}, bytes(20)}), 0, nullptr},
      {"type above 18", cat({{19}, bytes(20)}), 0, nullptr},
      {"type 255", {255}, 0, nullptr},
      {"oversized", cat({{16}, bytes(net_datagram_max, 'a')}), 0, nullptr},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(parse(r.datagram), r.accepted);
    if (r.accepted) {
      // Reading the first byte is fine here because the only empty datagram is a row expected to
      // be refused.
      EXPECT_EQ(parsed.type, r.datagram[0]);
      if (r.check) r.check();
    } else {
      // A refused datagram must also reset the type, or the result of the row before it would look
      // current.
      EXPECT_EQ(parsed.type, -1);
    }
  }
}

// With its type byte this text fills a datagram of the maximum size, so the parser's text buffer
// needs room for a terminator on top of net_datagram_max - 1 characters.
TEST(NetPacketsIn, LongestTextIsTerminated) {
  bytes message = cat({{16}, bytes(net_datagram_max - 1, 'm')});
  ASSERT_EQ(parse(message), 1);
  EXPECT_EQ(parsed.text_length, net_datagram_max - 1);
  EXPECT_EQ(strlen(parsed.text), (size_t)net_datagram_max - 1);
}

// The first word packs the slot into its low six bits and the ping above them: slot 5 with ping 9
// gives 5 | 576 = 581. The shift binds tighter than the or, and a slot above 63 would spill into
// the ping.
bytes world_record(uint32_t slot_bits, uint32_t ping, uint32_t tick, uint8_t fill) {
  return cat({le(slot_bits | ping << 6), le(tick), bytes(rider_frame_size_v5, fill)});
}

TEST(NetPacketsIn, WorldStateRecords) {
  const bytes head = cat({{11}, le(race), le(7000), le(6990)});
  // The cut value is a flag, not a count of lost records.
  struct row {
    const char *name;
    bytes datagram;
    uint32_t announced;
    int held;
    int cut;
  };
  // The announced count is kept as sent, while the held count covers whole records present in the
  // datagram. Announcing 3 with one record present gives 3, 1 and cut 1; surplus bytes after the
  // announced records are ignored.
  const row rows[] = {
      {"none", cat({head, le(0)}), 0, 0, 0},
      {"two", cat({head, le(2), world_record(5, 9, 100, 1), world_record(63, 1, 101, 2)}), 2, 2, 0},
      {"announces more than it holds", cat({head, le(3), world_record(5, 9, 100, 1)}), 3, 1, 1},
      {"a partial record is missing",
       cat({head, le(2), world_record(5, 9, 100, 1), bytes(46, 0)}), 2, 1, 1},
      {"huge count", cat({head, le(0xffffffff), world_record(1, 0, 1, 0)}), 0xffffffff, 1, 1},
      {"extra bytes after the records", cat({head, le(1), world_record(5, 9, 100, 1), {0}}), 1, 1, 0},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_EQ(parse(r.datagram), 1);
    EXPECT_EQ(parsed.server_tick, 7000u);
    EXPECT_EQ(parsed.echo, 6990u);
    EXPECT_EQ(parsed.records_announced, r.announced);
    EXPECT_EQ(parsed.record_count, r.held);
    EXPECT_EQ(parsed.records_cut, r.cut);
  }
  // The loop left the last row in the shared result, so the two-record datagram is parsed again
  // before its records are inspected.
  ASSERT_EQ(parse(rows[1].datagram), 1);
  EXPECT_EQ(parsed.world[0].slot, 5u);
  EXPECT_EQ(parsed.world[0].ping, 9u);
  EXPECT_EQ(parsed.world[0].tick, 100u);
  // The largest slot six bits can hold, next to a ping of 1 in the following bit, checks that the
  // mask and the shift do not overlap.
  EXPECT_EQ(parsed.world[1].slot, 63u);
  EXPECT_EQ(parsed.world[1].frame[38], 2);
  EXPECT_EQ(parse(bytes(head.begin(), head.end() - 1)), 0) << "too short for the count";
}

// Announces 1000 records and packs in as many whole ones as a datagram can carry. The parser's
// table must hold exactly that number, and the shortfall must set the cut flag.
TEST(NetPacketsIn, FullWorldStateFitsTheRecordTable) {
  bytes datagram = cat({{11}, le(race), le(1), le(0), le(1000)});
  while ((int)datagram.size() + net_world_record_size <= net_datagram_max) {
    bytes r = world_record(1, 2, 3, 4);
    datagram.insert(datagram.end(), r.begin(), r.end());
  }
  ASSERT_EQ(parse(datagram), 1);
  EXPECT_EQ(parsed.record_count, net_world_records_max);
  EXPECT_EQ(parsed.records_cut, 1);
}

TEST(NetPacketsIn, GateReportRecords) {
  const bytes head = cat({{17}, le(4), {21}, le(race)});
  // Each record takes 12 bytes: slot, gate index and tick. Unlike the client's own gate report,
  // the server's carries a record count and names the slot.
  ASSERT_EQ(parse(cat({head, le(2), le(6), le(1), le(500), le(7), le(0), le(300)})), 1);
  EXPECT_EQ(parsed.race_id, race);
  ASSERT_EQ(parsed.record_count, 2);
  EXPECT_EQ(parsed.records_cut, 0);
  EXPECT_EQ(parsed.gates[1].slot, 7u);
  EXPECT_EQ(parsed.gates[0].gate_index, 1u);
  EXPECT_EQ(parsed.gates[0].tick, 500u);
  // Three records are announced, but after the first only 8 of the second's 12 bytes follow, so
  // one is held and the rest count as cut.
  ASSERT_EQ(parse(cat({head, le(3), le(6), le(1), le(500), le(7), le(0)})), 1);
  EXPECT_EQ(parsed.record_count, 1);
  EXPECT_EQ(parsed.records_cut, 1);
}

TEST(NetRiderInfo, FormatLongAndShort) {
  const char *texts[net_rider_info_texts] = {"crf250(2009)", "red", nullptr, "gold", "h2", "Ann"};
  struct row {
    int size;
    const char *expected;
  };
  // The seven lengths add up to 12 + 3 + 0 + 4 + 2 + 3 + 2 = 26, plus 6 = 32.
  const row rows[] = {
      {465, "crf250(2009)|red||gold|h2\n17\nAnn"},
      {33, "crf250(2009)|red||gold|h2\n17\nAnn"},
      {32, "crf250(2009)\n17\nAnn"},
      {10, "crf250(20"},
      {1, ""},
  };
  // The long form has 32 characters and needs 33 bytes with its NUL. At size 32 the middle four
  // texts are dropped, leaving 19 characters; at size 10 that short form is itself cut to 9
  // characters plus the NUL.
  for (const row &r : rows) {
    // One byte more than the largest size tried, so the guard byte at index 465 exists.
    char out[466];
    memset(out, 'x', sizeof out);
    int length = net_rider_info_format(out, r.size, texts, "17");
    EXPECT_STREQ(out, r.expected) << r.size;
    EXPECT_EQ(length, (int)strlen(r.expected)) << r.size;
    EXPECT_EQ(out[r.size], 'x') << "wrote past the buffer at size " << r.size;
  }
}

TEST(NetRiderInfo, Split) {
  struct row {
    const char *text;
    const char *fields[net_rider_info_texts];  // null = not present
    const char *number;
  };
  // Only the first four bars separate, so the fifth field keeps "e|f|g" whole, and the name keeps
  // a later newline. A field between bars is present though empty, while one never reached is
  // null. The number keeps at most three characters, and the name is null when the second newline
  // is missing.
  const row rows[] = {
      {"b|g|bg|wg|h\n17\nAnn", {"b", "g", "bg", "wg", "h", "Ann"}, "17"},
      {"b|g\n5\nBo", {"b", "g", nullptr, nullptr, nullptr, "Bo"}, "5"},
      {"crf250(2009)\n17\nAnn", {"crf250(2009)", nullptr, nullptr, nullptr, nullptr, "Ann"}, "17"},
      {"b|g|x", {"b", "g", "x", nullptr, nullptr, nullptr}, ""},
      {"b|||\n1\n", {"b", "", "", "", nullptr, ""}, "1"},
      {"a|b|c|d|e|f|g\n1\nn", {"a", "b", "c", "d", "e|f|g", "n"}, "1"},
      {"b\n12345\nlong name\nmore", {"b", nullptr, nullptr, nullptr, nullptr, "long name\nmore"}, "123"},
      {"b\n99", {"b", nullptr, nullptr, nullptr, nullptr, nullptr}, "99"},
      {"", {"", nullptr, nullptr, nullptr, nullptr, nullptr}, ""},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.text);
    // The split takes a writable buffer and the row's text is a literal, so each row works on its
    // own copy, which stays alive until the fields are checked.
    std::string copy = r.text;
    char *fields[net_rider_info_texts];
    // Room for three characters and a NUL. The filler has no NUL in it, so the split must write
    // one even when the text has no number.
    char number[4] = {'x', 'x', 'x', 'x'};
    net_rider_info_split(copy.data(), fields, number);
    for (int i = 0; i < net_rider_info_texts; i++) {
      if (r.fields[i]) {
        ASSERT_NE(fields[i], nullptr) << i;
        EXPECT_STREQ(fields[i], r.fields[i]) << i;
      } else {
        EXPECT_EQ(fields[i], nullptr) << i;
      }
    }
    EXPECT_STREQ(number, r.number);
  }
}

// Empty texts come back as empty strings, not null, because the long form writes its four bars
// regardless: "yz450||blue||h1", then the number and the name.
TEST(NetRiderInfo, FormatThenSplitRoundTrips) {
  const char *texts[net_rider_info_texts] = {"yz450", "", "blue", "", "h1", "Cara"};
  char out[465];
  net_rider_info_format(out, sizeof out, texts, "42");
  char *fields[net_rider_info_texts];
  char number[4];
  net_rider_info_split(out, fields, number);
  for (int i = 0; i < net_rider_info_texts; i++) EXPECT_STREQ(fields[i], texts[i]) << i;
  EXPECT_STREQ(number, "42");
}

TEST(NetReliable, RepeatsAreAcknowledgedButActedOnOnce) {
  net_reliable_receiver receiver;
  net_reliable_reset(&receiver);
  struct row {
    uint32_t sequence;
    int acts;
  };
  // The receiver acts only on the next sequence in order. After 0 it waits for 1, so the early 2
  // is not acted on; once 1 has been taken, the 2 that comes again is.
  const row rows[] = {{0, 1}, {0, 0}, {2, 0}, {1, 1}, {1, 0}, {0, 0}, {2, 1}, {3, 1}};
  for (const row &r : rows) {
    uint8_t ack[13];
    EXPECT_EQ(net_reliable_receive(&receiver, r.sequence, slot, conn, ack), r.acts) << r.sequence;
    // The acknowledgement names the sequence just received, even when it is a repeat or early, and
    // not the one the receiver is waiting for.
    EXPECT_EQ(bytes(ack, ack + 13), cat({{18}, le(slot), le(conn), le(r.sequence)})) << r.sequence;
  }
  // Resetting makes 0 the awaited sequence again, so a number already used before is acted on once
  // more.
  net_reliable_reset(&receiver);
  uint8_t ack[13];
  EXPECT_EQ(net_reliable_receive(&receiver, 0, slot, conn, ack), 1);
}

}  // namespace
