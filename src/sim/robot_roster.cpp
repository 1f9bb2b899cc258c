// The robots riders race against: 80 rows of race number, personality, bike and
// looks, and the order in which a race start hands them out, shuffled anew for
// every race so the same riders do not always fill the gate.
#include "data/mt19937.h"
#include "sim/race.h"

// Supplies the robot riders for a race from a constant table and a separate list of row indices.
// The shuffle rewrites only that list, so place i in the order stands for
// robot_roster[roster_order[i]] and the rows themselves stay put. It has to run before the order
// is read. It also seeds the random generator that the roost code draws from, and so sets where
// that shared sequence starts.
#define GEAR(k) "@rider_body-alt" #k ".png"
#define HELMET(k) "@rider_head-alt" #k ".png"
// The bike argument has to be a string literal, because the name is made by joining adjacent
// literals, and k a bare number, because # takes it as written. GRAPHICS("kx125", 1) gives
// "@kx125-alt1.png". Each row that uses it passes the same bike as in its bike column.
#define GRAPHICS(bike, k) "@" bike "-alt" #k ".png"
#define WHEELS(k) "@wheels-alt" #k ".png"

// Row i holds race number 20 + i, from "20" in row 0 to "99" in row 79, with no duplicates. After
// the bike come gear, helmet, graphics and wheels, where null means the row names no image for
// that part. Graphics and wheels are either both given or both null. Keep robot_roster_count in
// step with the rows: extra rows do not compile, and missing ones become zeroed entries.
const robot_roster_entry robot_roster[robot_roster_count] = {
    {"20", "korvan", "kx125", GEAR(1), HELMET(1), nullptr, nullptr},
    {"21", "korvan", "kx125", GEAR(2), HELMET(2), nullptr, nullptr},
    {"22", "korvan", "kx125", GEAR(3), HELMET(3), nullptr, nullptr},
    {"23", "korvan", "kx125", GEAR(1), nullptr, GRAPHICS("kx125", 1), WHEELS(1)},
    {"24", "korvan", "kx125", GEAR(1), nullptr, nullptr, nullptr},
    {"25", "korvan", "yz125", GEAR(2), HELMET(1), nullptr, nullptr},
    {"26", "korvan", "yz125", GEAR(3), HELMET(2), nullptr, nullptr},
    {"27", "korvan", "yz125", GEAR(1), HELMET(2), GRAPHICS("yz125", 1), WHEELS(1)},
    {"28", "korvan", "yz125", GEAR(1), HELMET(3), nullptr, nullptr},
    {"29", "korvan", "yz125", GEAR(2), HELMET(1), nullptr, nullptr},
    {"30", "korvan", "cr125", GEAR(3), nullptr, nullptr, nullptr},
    {"31", "korvan", "cr125", GEAR(1), HELMET(1), GRAPHICS("cr125", 1), WHEELS(1)},
    {"32", "korvan", "cr125", GEAR(1), HELMET(2), nullptr, nullptr},
    {"33", "korvan", "cr125", GEAR(2), HELMET(3), nullptr, nullptr},
    {"34", "korvan", "cr125", GEAR(3), HELMET(1), nullptr, nullptr},
    {"35", "korvan", "rm125", GEAR(1), nullptr, GRAPHICS("rm125", 1), WHEELS(1)},
    {"36", "korvan", "rm125", GEAR(1), HELMET(1), nullptr, nullptr},
    {"37", "korvan", "rm125", GEAR(2), HELMET(2), nullptr, nullptr},
    {"38", "korvan", "rm125", GEAR(3), HELMET(3), nullptr, nullptr},
    {"39", "korvan", "rm125", nullptr, HELMET(1), nullptr, nullptr},
    {"40", "dobb", "crf250", GEAR(1), HELMET(1), nullptr, nullptr},
    {"41", "dobb", "crf250", GEAR(2), HELMET(2), nullptr, nullptr},
    {"42", "dobb", "crf250", GEAR(3), HELMET(3), nullptr, nullptr},
    {"43", "dobb", "crf250", nullptr, nullptr, nullptr, nullptr},
    {"44", "dobb", "crf250", GEAR(1), HELMET(2), nullptr, nullptr},
    {"45", "dobb", "kx250f", GEAR(2), HELMET(3), nullptr, nullptr},
    {"46", "dobb", "kx250f", GEAR(3), HELMET(1), nullptr, nullptr},
    {"47", "dobb", "kx250f", nullptr, HELMET(1), nullptr, nullptr},
    {"48", "dobb", "kx250f", GEAR(1), HELMET(3), nullptr, nullptr},
    {"49", "dobb", "kx250f", GEAR(2), HELMET(1), nullptr, nullptr},
    {"50", "dobb", "rmz250", GEAR(3), HELMET(2), nullptr, nullptr},
    {"51", "dobb", "rmz250", nullptr, nullptr, nullptr, nullptr},
    {"52", "dobb", "rmz250", GEAR(1), HELMET(1), nullptr, nullptr},
    {"53", "dobb", "rmz250", GEAR(2), HELMET(2), nullptr, nullptr},
    {"54", "dobb", "yz250f", GEAR(3), HELMET(3), nullptr, nullptr},
    {"55", "dobb", "yz250f", nullptr, HELMET(1), nullptr, nullptr},
    {"56", "dobb", "yz250f", GEAR(1), HELMET(2), nullptr, nullptr},
    {"57", "dobb", "yz250f", GEAR(2), HELMET(3), nullptr, nullptr},
    {"58", "dobb", "yz250f", GEAR(3), HELMET(1), nullptr, nullptr},
    {"59", "dobb", "yz250f_se(2006)", nullptr, nullptr, nullptr, nullptr},
    {"60", "korvan", "crf250", GEAR(1), HELMET(3), nullptr, nullptr},
    {"61", "korvan", "crf250", GEAR(2), HELMET(1), nullptr, nullptr},
    {"62", "korvan", "crf250", GEAR(3), HELMET(2), nullptr, nullptr},
    {"63", "korvan", "crf250", nullptr, HELMET(1), nullptr, nullptr},
    {"64", "korvan", "crf250", GEAR(1), HELMET(1), nullptr, nullptr},
    {"65", "korvan", "kx250f", GEAR(2), HELMET(2), nullptr, nullptr},
    {"66", "korvan", "kx250f", GEAR(3), HELMET(3), nullptr, nullptr},
    {"67", "korvan", "kx250f", nullptr, nullptr, nullptr, nullptr},
    {"68", "korvan", "kx250f", GEAR(1), HELMET(2), nullptr, nullptr},
    {"69", "korvan", "kx250f", GEAR(2), HELMET(3), nullptr, nullptr},
    {"70", "korvan", "rmz250", GEAR(3), HELMET(1), nullptr, nullptr},
    {"71", "korvan", "rmz250", nullptr, HELMET(1), nullptr, nullptr},
    {"72", "korvan", "rmz250", GEAR(1), HELMET(3), nullptr, nullptr},
    {"73", "korvan", "rmz250", GEAR(2), HELMET(1), nullptr, nullptr},
    {"74", "korvan", "rmz250", GEAR(3), HELMET(2), nullptr, nullptr},
    {"75", "korvan", "yz250f", nullptr, nullptr, nullptr, nullptr},
    {"76", "korvan", "yz250f", GEAR(1), HELMET(1), nullptr, nullptr},
    {"77", "korvan", "yz250f", GEAR(2), HELMET(2), nullptr, nullptr},
    {"78", "korvan", "yz250f", GEAR(3), HELMET(3), nullptr, nullptr},
    {"79", "korvan", "yz250f_se(2006)", nullptr, nullptr, nullptr, nullptr},
    {"80", "selm", "crf250", GEAR(1), HELMET(1), GRAPHICS("crf250", 1), WHEELS(1)},
    {"81", "selm", "crf250", GEAR(2), HELMET(2), GRAPHICS("crf250", 2), WHEELS(2)},
    {"82", "selm", "crf250", GEAR(1), HELMET(1), GRAPHICS("crf250", 1), WHEELS(1)},
    {"83", "selm", "crf250", GEAR(2), HELMET(2), GRAPHICS("crf250", 2), WHEELS(2)},
    {"84", "selm", "crf250", GEAR(1), HELMET(1), GRAPHICS("crf250", 1), WHEELS(1)},
    {"85", "selm", "kx250f", GEAR(1), HELMET(1), GRAPHICS("kx250f", 1), WHEELS(1)},
    {"86", "selm", "kx250f", GEAR(2), HELMET(2), GRAPHICS("kx250f", 2), WHEELS(2)},
    {"87", "selm", "kx250f", GEAR(1), HELMET(1), GRAPHICS("kx250f", 1), WHEELS(1)},
    {"88", "selm", "kx250f", GEAR(2), HELMET(2), GRAPHICS("kx250f", 2), WHEELS(2)},
    {"89", "selm", "kx250f", GEAR(1), HELMET(1), GRAPHICS("kx250f", 1), WHEELS(1)},
    {"90", "selm", "yz250f", GEAR(1), HELMET(1), GRAPHICS("yz250f", 1), WHEELS(1)},
    {"91", "selm", "yz250f", GEAR(2), HELMET(2), GRAPHICS("yz250f", 2), WHEELS(2)},
    {"92", "selm", "yz250f", GEAR(1), HELMET(1), GRAPHICS("yz250f", 1), WHEELS(1)},
    {"93", "selm", "yz250f", GEAR(2), HELMET(2), GRAPHICS("yz250f", 2), WHEELS(2)},
    {"94", "selm", "yz250f", GEAR(1), HELMET(1), GRAPHICS("yz250f", 1), WHEELS(1)},
    {"95", "selm", "rmz250", GEAR(1), HELMET(1), GRAPHICS("rmz250", 1), WHEELS(1)},
    {"96", "selm", "rmz250", GEAR(2), HELMET(2), GRAPHICS("rmz250", 2), WHEELS(2)},
    {"97", "selm", "rmz250", GEAR(1), HELMET(1), GRAPHICS("rmz250", 1), WHEELS(1)},
    {"98", "selm", "rmz250", GEAR(2), HELMET(2), GRAPHICS("rmz250", 2), WHEELS(2)},
    {"99", "selm", "rmz250", GEAR(1), HELMET(1), GRAPHICS("rmz250", 1), WHEELS(1)},
};

// Holds row indices into robot_roster. It starts zeroed, so until the first shuffle every place
// refers to row 0.
int32_t roster_order[robot_roster_count];

// Works from the top slot down, swapping slot n with a random lower slot and then leaving n alone.
// Swaps only move values, so every row stays in the order exactly once.
void robot_roster_shuffle(uint32_t seed) {
  // Starting from row order, not from the last race's result, makes the outcome depend on the seed
  // alone.
  for (int32_t i = 0; i < robot_roster_count; i++) roster_order[i] = i;
  mt_seed(seed);
  // Ends at n = 1, because slot 0 has no lower slot and n = 0 would make the modulo below divide
  // by zero.
  for (int32_t n = robot_roster_count - 1; n >= 1; n--) {
    // The upper 16 bits of the draw are reduced to 0..n-1, so j is below n. A first draw of
    // 0x00a00000 gives 160, and 160 % 79 is 2, so slots 79 and 2 trade.
    int32_t j = (int32_t)((mt_next() >> 16) % (uint32_t)n);
    int32_t swap = roster_order[n];
    roster_order[n] = roster_order[j];
    roster_order[j] = swap;
  }
}
