// Every key string of the installed entries the program supports, through the real path:
// TerminalHost opens the entry (setupterm), reads its keys while it is loaded and hands them
// to the decoder; the bytes then arrive from the terminal and come out as the PC's codes.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fake_terminal.h"
#include "platform/terminal/terminal_host.h"

namespace zentrel {
namespace {

using test::FakeTerminal;
using test::kForever;

// The key code as the program's key input numbers keys (256 + scan for a 0 character).
using Code = uint16_t;

// A key string of an entry (as infocmp -1x prints it) and the code the program must see.
// Capabilities of keys a PC keyboard does not have (F0, Find, Select, Help, Redo, Options,
// the mouse report) are not among them.
struct EntryKey {
  // Names the key in a failure message through SCOPED_TRACE and takes no part in the matching, so
  // two rows may give different names to the same bytes, as kind and kDN do in the xterm-256color
  // table.
  const char* cap;
  // Both what the fake terminal sends and what a loaded key string is compared with. The view
  // points into a string literal, so it stays valid for the whole run. Two rules for new rows: the
  // text ends at the first zero byte, and a hex escape swallows the hex digits that follow it. In
  // \x1b[3~ the bracket ends the escape, but an A straight after \x1b would become part of the
  // number.
  std::string_view bytes;
  // What CodeOf must return for the key. Values below 256 are characters, such as 8 for kbs and 13
  // for kent; the others start from 256 plus a scan code, so F1 with scan 59 is 315 and Shift-Tab
  // with scan 15 is 271.
  Code code;
};

// linux
const EntryKey kLinuxKeys[] = {
    {"kb2", "\x1b[G", 332}, {"kbs", "\x7f", 8}, {"kcbt", "\x1b\x09", 271},
    {"kcub1", "\x1b[D", 331}, {"kcud1", "\x1b[B", 336}, {"kcuf1", "\x1b[C", 333},
    {"kcuu1", "\x1b[A", 328}, {"kdch1", "\x1b[3~", 339}, {"kend", "\x1b[4~", 335},
    {"kf1", "\x1b[[A", 315}, {"kf10", "\x1b[21~", 324}, {"kf11", "\x1b[23~", 389},
    {"kf12", "\x1b[24~", 390}, {"kf13", "\x1b[25~", 342}, {"kf14", "\x1b[26~", 343},
    {"kf15", "\x1b[28~", 344}, {"kf16", "\x1b[29~", 345}, {"kf17", "\x1b[31~", 346},
    {"kf18", "\x1b[32~", 347}, {"kf19", "\x1b[33~", 348}, {"kf2", "\x1b[[B", 316},
    {"kf20", "\x1b[34~", 349}, {"kf3", "\x1b[[C", 317}, {"kf4", "\x1b[[D", 318},
    {"kf5", "\x1b[[E", 319}, {"kf6", "\x1b[17~", 320}, {"kf7", "\x1b[18~", 321},
    {"kf8", "\x1b[19~", 322}, {"kf9", "\x1b[20~", 323}, {"khome", "\x1b[1~", 327},
    {"kich1", "\x1b[2~", 338}, {"knp", "\x1b[6~", 337}, {"kpp", "\x1b[5~", 329},
    {"kcbt2", "\x1b[Z", 271},
};

// vt100
const EntryKey kVt100Keys[] = {
    {"ka1", "\x1bOq", 327}, {"ka3", "\x1bOs", 329}, {"kb2", "\x1bOr", 332}, {"kbs", "\x08", 8},
    {"kc1", "\x1bOp", 335}, {"kc3", "\x1bOn", 337}, {"kcub1", "\x1bOD", 331},
    {"kcud1", "\x1bOB", 336}, {"kcuf1", "\x1bOC", 333}, {"kcuu1", "\x1bOA", 328},
    {"kent", "\x1bOM", 13}, {"kf1", "\x1bOP", 315}, {"kf10", "\x1bOx", 324},
    {"kf2", "\x1bOQ", 316}, {"kf3", "\x1bOR", 317}, {"kf4", "\x1bOS", 318},
    {"kf5", "\x1bOt", 319}, {"kf6", "\x1bOu", 320}, {"kf7", "\x1bOv", 321},
    {"kf8", "\x1bOl", 322}, {"kf9", "\x1bOw", 323},
};

// vt220
const EntryKey kVt220Keys[] = {
    {"kbs", "\x08", 8}, {"kcub1", "\x1b[D", 331}, {"kcud1", "\x1b[B", 336},
    {"kcuf1", "\x1b[C", 333}, {"kcuu1", "\x1b[A", 328}, {"kdch1", "\x1b[3~", 339},
    {"kf1", "\x1bOP", 315}, {"kf10", "\x1b[21~", 324}, {"kf11", "\x1b[23~", 389},
    {"kf12", "\x1b[24~", 390}, {"kf13", "\x1b[25~", 342}, {"kf14", "\x1b[26~", 343},
    {"kf17", "\x1b[31~", 346}, {"kf18", "\x1b[32~", 347}, {"kf19", "\x1b[33~", 348},
    {"kf2", "\x1bOQ", 316}, {"kf20", "\x1b[34~", 349}, {"kf3", "\x1bOR", 317},
    {"kf4", "\x1bOS", 318}, {"kf6", "\x1b[17~", 320}, {"kf7", "\x1b[18~", 321},
    {"kf8", "\x1b[19~", 322}, {"kf9", "\x1b[20~", 323}, {"kich1", "\x1b[2~", 338},
    {"knp", "\x1b[6~", 337}, {"kpp", "\x1b[5~", 329},
};

// rxvt-unicode-256color
const EntryKey kRxvtUnicode256colorKeys[] = {
    {"kDC", "\x1b[3$", 439}, {"kEND", "\x1b[8$", 435}, {"kHOM", "\x1b[7$", 427},
    {"kIC", "\x1b[2$", 438}, {"kLFT", "\x1b[d", 431}, {"kNXT", "\x1b[6$", 437},
    {"kPRV", "\x1b[5$", 429}, {"kRIT", "\x1b[c", 433}, {"ka1", "\x1bOw", 327},
    {"ka3", "\x1bOy", 329}, {"kb2", "\x1bOu", 332}, {"kbs", "\x7f", 8}, {"kc1", "\x1bOq", 335},
    {"kc3", "\x1bOs", 337}, {"kcbt", "\x1b[Z", 271}, {"kcub1", "\x1b[D", 331},
    {"kcud1", "\x1b[B", 336}, {"kcuf1", "\x1b[C", 333}, {"kcuu1", "\x1b[A", 328},
    {"kdch1", "\x1b[3~", 339}, {"kend", "\x1b[8~", 335}, {"kent", "\x1bOM", 13},
    {"kf1", "\x1b[11~", 315}, {"kf10", "\x1b[21~", 324}, {"kf11", "\x1b[23~", 389},
    {"kf12", "\x1b[24~", 390}, {"kf13", "\x1b[25~", 342}, {"kf14", "\x1b[26~", 343},
    {"kf15", "\x1b[28~", 344}, {"kf16", "\x1b[29~", 345}, {"kf17", "\x1b[31~", 346},
    {"kf18", "\x1b[32~", 347}, {"kf19", "\x1b[33~", 348}, {"kf2", "\x1b[12~", 316},
    {"kf20", "\x1b[34~", 349}, {"kf3", "\x1b[13~", 317}, {"kf4", "\x1b[14~", 318},
    {"kf5", "\x1b[15~", 319}, {"kf6", "\x1b[17~", 320}, {"kf7", "\x1b[18~", 321},
    {"kf8", "\x1b[19~", 322}, {"kf9", "\x1b[20~", 323}, {"khome", "\x1b[7~", 327},
    {"kich1", "\x1b[2~", 338}, {"knp", "\x1b[6~", 337}, {"kpp", "\x1b[5~", 329},
    {"kDC5", "\x1b[3^", 403}, {"kDC6", "\x1b[3@", 403}, {"kDN", "\x1b[b", 436},
    {"kDN5", "\x1bOb", 401}, {"kEND5", "\x1b[8^", 373}, {"kEND6", "\x1b[8@", 373},
    {"kHOM5", "\x1b[7^", 375}, {"kHOM6", "\x1b[7@", 375}, {"kIC5", "\x1b[2^", 402},
    {"kIC6", "\x1b[2@", 402}, {"kLFT5", "\x1bOd", 371}, {"kNXT5", "\x1b[6^", 374},
    {"kNXT6", "\x1b[6@", 374}, {"kPRV5", "\x1b[5^", 388}, {"kPRV6", "\x1b[5@", 388},
    {"kRIT5", "\x1bOc", 372}, {"kUP", "\x1b[a", 428}, {"kUP5", "\x1bOa", 397},
};

// screen-256color
const EntryKey kScreen256colorKeys[] = {
    {"kbs", "\x7f", 8}, {"kcbt", "\x1b[Z", 271}, {"kcub1", "\x1bOD", 331},
    {"kcud1", "\x1bOB", 336}, {"kcuf1", "\x1bOC", 333}, {"kcuu1", "\x1bOA", 328},
    {"kdch1", "\x1b[3~", 339}, {"kend", "\x1b[4~", 335}, {"kf1", "\x1bOP", 315},
    {"kf10", "\x1b[21~", 324}, {"kf11", "\x1b[23~", 389}, {"kf12", "\x1b[24~", 390},
    {"kf2", "\x1bOQ", 316}, {"kf3", "\x1bOR", 317}, {"kf4", "\x1bOS", 318},
    {"kf5", "\x1b[15~", 319}, {"kf6", "\x1b[17~", 320}, {"kf7", "\x1b[18~", 321},
    {"kf8", "\x1b[19~", 322}, {"kf9", "\x1b[20~", 323}, {"khome", "\x1b[1~", 327},
    {"kich1", "\x1b[2~", 338}, {"knp", "\x1b[6~", 337}, {"kpp", "\x1b[5~", 329},
};

// tmux-256color
const EntryKey kTmux256colorKeys[] = {
    {"kDC", "\x1b[3;2~", 439}, {"kEND", "\x1b[1;2F", 435}, {"kHOM", "\x1b[1;2H", 427},
    {"kIC", "\x1b[2;2~", 438}, {"kLFT", "\x1b[1;2D", 431}, {"kNXT", "\x1b[6;2~", 437},
    {"kPRV", "\x1b[5;2~", 429}, {"kRIT", "\x1b[1;2C", 433}, {"kbs", "\x7f", 8},
    {"kcbt", "\x1b[Z", 271}, {"kcub1", "\x1bOD", 331}, {"kcud1", "\x1bOB", 336},
    {"kcuf1", "\x1bOC", 333}, {"kcuu1", "\x1bOA", 328}, {"kdch1", "\x1b[3~", 339},
    {"kend", "\x1b[4~", 335}, {"kf1", "\x1bOP", 315}, {"kf10", "\x1b[21~", 324},
    {"kf11", "\x1b[23~", 389}, {"kf12", "\x1b[24~", 390}, {"kf13", "\x1b[1;2P", 340},
    {"kf14", "\x1b[1;2Q", 341}, {"kf15", "\x1b[1;2R", 342}, {"kf16", "\x1b[1;2S", 343},
    {"kf17", "\x1b[15;2~", 344}, {"kf18", "\x1b[17;2~", 345}, {"kf19", "\x1b[18;2~", 346},
    {"kf2", "\x1bOQ", 316}, {"kf20", "\x1b[19;2~", 347}, {"kf21", "\x1b[20;2~", 348},
    {"kf22", "\x1b[21;2~", 349}, {"kf23", "\x1b[23;2~", 391}, {"kf24", "\x1b[24;2~", 392},
    {"kf25", "\x1b[1;5P", 350}, {"kf26", "\x1b[1;5Q", 351}, {"kf27", "\x1b[1;5R", 352},
    {"kf28", "\x1b[1;5S", 353}, {"kf29", "\x1b[15;5~", 354}, {"kf3", "\x1bOR", 317},
    {"kf30", "\x1b[17;5~", 355}, {"kf31", "\x1b[18;5~", 356}, {"kf32", "\x1b[19;5~", 357},
    {"kf33", "\x1b[20;5~", 358}, {"kf34", "\x1b[21;5~", 359}, {"kf35", "\x1b[23;5~", 393},
    {"kf36", "\x1b[24;5~", 394}, {"kf37", "\x1b[1;6P", 350}, {"kf38", "\x1b[1;6Q", 351},
    {"kf39", "\x1b[1;6R", 352}, {"kf4", "\x1bOS", 318}, {"kf40", "\x1b[1;6S", 353},
    {"kf41", "\x1b[15;6~", 354}, {"kf42", "\x1b[17;6~", 355}, {"kf43", "\x1b[18;6~", 356},
    {"kf44", "\x1b[19;6~", 357}, {"kf45", "\x1b[20;6~", 358}, {"kf46", "\x1b[21;6~", 359},
    {"kf47", "\x1b[23;6~", 393}, {"kf48", "\x1b[24;6~", 394}, {"kf49", "\x1b[1;3P", 360},
    {"kf5", "\x1b[15~", 319}, {"kf50", "\x1b[1;3Q", 361}, {"kf51", "\x1b[1;3R", 362},
    {"kf52", "\x1b[1;3S", 363}, {"kf53", "\x1b[15;3~", 364}, {"kf54", "\x1b[17;3~", 365},
    {"kf55", "\x1b[18;3~", 366}, {"kf56", "\x1b[19;3~", 367}, {"kf57", "\x1b[20;3~", 368},
    {"kf58", "\x1b[21;3~", 369}, {"kf59", "\x1b[23;3~", 395}, {"kf6", "\x1b[17~", 320},
    {"kf60", "\x1b[24;3~", 396}, {"kf61", "\x1b[1;4P", 360}, {"kf62", "\x1b[1;4Q", 361},
    {"kf63", "\x1b[1;4R", 362}, {"kf7", "\x1b[18~", 321}, {"kf8", "\x1b[19~", 322},
    {"kf9", "\x1b[20~", 323}, {"khome", "\x1b[1~", 327}, {"kich1", "\x1b[2~", 338},
    {"kind", "\x1b[1;2B", 436}, {"knp", "\x1b[6~", 337}, {"kpp", "\x1b[5~", 329},
    {"kri", "\x1b[1;2A", 428}, {"kDC3", "\x1b[3;3~", 419}, {"kDC4", "\x1b[3;4~", 419},
    {"kDC5", "\x1b[3;5~", 403}, {"kDC6", "\x1b[3;6~", 403}, {"kDC7", "\x1b[3;7~", 419},
    {"kDN", "\x1b[1;2B", 436}, {"kDN3", "\x1b[1;3B", 416}, {"kDN4", "\x1b[1;4B", 416},
    {"kDN5", "\x1b[1;5B", 401}, {"kDN6", "\x1b[1;6B", 401}, {"kDN7", "\x1b[1;7B", 416},
    {"kEND3", "\x1b[1;3F", 415}, {"kEND4", "\x1b[1;4F", 415}, {"kEND5", "\x1b[1;5F", 373},
    {"kEND6", "\x1b[1;6F", 373}, {"kEND7", "\x1b[1;7F", 415}, {"kHOM3", "\x1b[1;3H", 407},
    {"kHOM4", "\x1b[1;4H", 407}, {"kHOM5", "\x1b[1;5H", 375}, {"kHOM6", "\x1b[1;6H", 375},
    {"kHOM7", "\x1b[1;7H", 407}, {"kIC3", "\x1b[2;3~", 418}, {"kIC4", "\x1b[2;4~", 418},
    {"kIC5", "\x1b[2;5~", 402}, {"kIC6", "\x1b[2;6~", 402}, {"kIC7", "\x1b[2;7~", 418},
    {"kLFT3", "\x1b[1;3D", 411}, {"kLFT4", "\x1b[1;4D", 411}, {"kLFT5", "\x1b[1;5D", 371},
    {"kLFT6", "\x1b[1;6D", 371}, {"kLFT7", "\x1b[1;7D", 411}, {"kNXT3", "\x1b[6;3~", 417},
    {"kNXT4", "\x1b[6;4~", 417}, {"kNXT5", "\x1b[6;5~", 374}, {"kNXT6", "\x1b[6;6~", 374},
    {"kNXT7", "\x1b[6;7~", 417}, {"kPRV3", "\x1b[5;3~", 409}, {"kPRV4", "\x1b[5;4~", 409},
    {"kPRV5", "\x1b[5;5~", 388}, {"kPRV6", "\x1b[5;6~", 388}, {"kPRV7", "\x1b[5;7~", 409},
    {"kRIT3", "\x1b[1;3C", 413}, {"kRIT4", "\x1b[1;4C", 413}, {"kRIT5", "\x1b[1;5C", 372},
    {"kRIT6", "\x1b[1;6C", 372}, {"kRIT7", "\x1b[1;7C", 413}, {"kUP", "\x1b[1;2A", 428},
    {"kUP3", "\x1b[1;3A", 408}, {"kUP4", "\x1b[1;4A", 408}, {"kUP5", "\x1b[1;5A", 397},
    {"kUP6", "\x1b[1;6A", 397}, {"kUP7", "\x1b[1;7A", 408},
};

// xterm-256color
const EntryKey kXterm256colorKeys[] = {
    {"kDC", "\x1b[3;2~", 439}, {"kEND", "\x1b[1;2F", 435}, {"kHOM", "\x1b[1;2H", 427},
    {"kIC", "\x1b[2;2~", 438}, {"kLFT", "\x1b[1;2D", 431}, {"kNXT", "\x1b[6;2~", 437},
    {"kPRV", "\x1b[5;2~", 429}, {"kRIT", "\x1b[1;2C", 433}, {"ka1", "\x1bOw", 327},
    {"ka3", "\x1bOy", 329}, {"kb2", "\x1bOu", 332}, {"kbeg", "\x1bOE", 332}, {"kbs", "\x7f", 8},
    {"kc1", "\x1bOq", 335}, {"kc3", "\x1bOs", 337}, {"kcbt", "\x1b[Z", 271},
    {"kcub1", "\x1bOD", 331}, {"kcud1", "\x1bOB", 336}, {"kcuf1", "\x1bOC", 333},
    {"kcuu1", "\x1bOA", 328}, {"kdch1", "\x1b[3~", 339}, {"kend", "\x1bOF", 335},
    {"kent", "\x1bOM", 13}, {"kf1", "\x1bOP", 315}, {"kf10", "\x1b[21~", 324},
    {"kf11", "\x1b[23~", 389}, {"kf12", "\x1b[24~", 390}, {"kf13", "\x1b[1;2P", 340},
    {"kf14", "\x1b[1;2Q", 341}, {"kf15", "\x1b[1;2R", 342}, {"kf16", "\x1b[1;2S", 343},
    {"kf17", "\x1b[15;2~", 344}, {"kf18", "\x1b[17;2~", 345}, {"kf19", "\x1b[18;2~", 346},
    {"kf2", "\x1bOQ", 316}, {"kf20", "\x1b[19;2~", 347}, {"kf21", "\x1b[20;2~", 348},
    {"kf22", "\x1b[21;2~", 349}, {"kf23", "\x1b[23;2~", 391}, {"kf24", "\x1b[24;2~", 392},
    {"kf25", "\x1b[1;5P", 350}, {"kf26", "\x1b[1;5Q", 351}, {"kf27", "\x1b[1;5R", 352},
    {"kf28", "\x1b[1;5S", 353}, {"kf29", "\x1b[15;5~", 354}, {"kf3", "\x1bOR", 317},
    {"kf30", "\x1b[17;5~", 355}, {"kf31", "\x1b[18;5~", 356}, {"kf32", "\x1b[19;5~", 357},
    {"kf33", "\x1b[20;5~", 358}, {"kf34", "\x1b[21;5~", 359}, {"kf35", "\x1b[23;5~", 393},
    {"kf36", "\x1b[24;5~", 394}, {"kf37", "\x1b[1;6P", 350}, {"kf38", "\x1b[1;6Q", 351},
    {"kf39", "\x1b[1;6R", 352}, {"kf4", "\x1bOS", 318}, {"kf40", "\x1b[1;6S", 353},
    {"kf41", "\x1b[15;6~", 354}, {"kf42", "\x1b[17;6~", 355}, {"kf43", "\x1b[18;6~", 356},
    {"kf44", "\x1b[19;6~", 357}, {"kf45", "\x1b[20;6~", 358}, {"kf46", "\x1b[21;6~", 359},
    {"kf47", "\x1b[23;6~", 393}, {"kf48", "\x1b[24;6~", 394}, {"kf49", "\x1b[1;3P", 360},
    {"kf5", "\x1b[15~", 319}, {"kf50", "\x1b[1;3Q", 361}, {"kf51", "\x1b[1;3R", 362},
    {"kf52", "\x1b[1;3S", 363}, {"kf53", "\x1b[15;3~", 364}, {"kf54", "\x1b[17;3~", 365},
    {"kf55", "\x1b[18;3~", 366}, {"kf56", "\x1b[19;3~", 367}, {"kf57", "\x1b[20;3~", 368},
    {"kf58", "\x1b[21;3~", 369}, {"kf59", "\x1b[23;3~", 395}, {"kf6", "\x1b[17~", 320},
    {"kf60", "\x1b[24;3~", 396}, {"kf61", "\x1b[1;4P", 360}, {"kf62", "\x1b[1;4Q", 361},
    {"kf63", "\x1b[1;4R", 362}, {"kf7", "\x1b[18~", 321}, {"kf8", "\x1b[19~", 322},
    {"kf9", "\x1b[20~", 323}, {"khome", "\x1bOH", 327}, {"kich1", "\x1b[2~", 338},
    {"kind", "\x1b[1;2B", 436}, {"knp", "\x1b[6~", 337}, {"kpp", "\x1b[5~", 329},
    {"kri", "\x1b[1;2A", 428}, {"kDC3", "\x1b[3;3~", 419}, {"kDC4", "\x1b[3;4~", 419},
    {"kDC5", "\x1b[3;5~", 403}, {"kDC6", "\x1b[3;6~", 403}, {"kDC7", "\x1b[3;7~", 419},
    {"kDN", "\x1b[1;2B", 436}, {"kDN3", "\x1b[1;3B", 416}, {"kDN4", "\x1b[1;4B", 416},
    {"kDN5", "\x1b[1;5B", 401}, {"kDN6", "\x1b[1;6B", 401}, {"kDN7", "\x1b[1;7B", 416},
    {"kEND3", "\x1b[1;3F", 415}, {"kEND4", "\x1b[1;4F", 415}, {"kEND5", "\x1b[1;5F", 373},
    {"kEND6", "\x1b[1;6F", 373}, {"kEND7", "\x1b[1;7F", 415}, {"kHOM3", "\x1b[1;3H", 407},
    {"kHOM4", "\x1b[1;4H", 407}, {"kHOM5", "\x1b[1;5H", 375}, {"kHOM6", "\x1b[1;6H", 375},
    {"kHOM7", "\x1b[1;7H", 407}, {"kIC3", "\x1b[2;3~", 418}, {"kIC4", "\x1b[2;4~", 418},
    {"kIC5", "\x1b[2;5~", 402}, {"kIC6", "\x1b[2;6~", 402}, {"kIC7", "\x1b[2;7~", 418},
    {"kLFT3", "\x1b[1;3D", 411}, {"kLFT4", "\x1b[1;4D", 411}, {"kLFT5", "\x1b[1;5D", 371},
    {"kLFT6", "\x1b[1;6D", 371}, {"kLFT7", "\x1b[1;7D", 411}, {"kNXT3", "\x1b[6;3~", 417},
    {"kNXT4", "\x1b[6;4~", 417}, {"kNXT5", "\x1b[6;5~", 374}, {"kNXT6", "\x1b[6;6~", 374},
    {"kNXT7", "\x1b[6;7~", 417}, {"kPRV3", "\x1b[5;3~", 409}, {"kPRV4", "\x1b[5;4~", 409},
    {"kPRV5", "\x1b[5;5~", 388}, {"kPRV6", "\x1b[5;6~", 388}, {"kPRV7", "\x1b[5;7~", 409},
    {"kRIT3", "\x1b[1;3C", 413}, {"kRIT4", "\x1b[1;4C", 413}, {"kRIT5", "\x1b[1;5C", 372},
    {"kRIT6", "\x1b[1;6C", 372}, {"kRIT7", "\x1b[1;7C", 413}, {"kUP", "\x1b[1;2A", 428},
    {"kUP3", "\x1b[1;3A", 408}, {"kUP4", "\x1b[1;4A", 408}, {"kUP5", "\x1b[1;5A", 397},
    {"kUP6", "\x1b[1;6A", 397}, {"kUP7", "\x1b[1;7A", 408}, {"ka2", "\x1bOx", 328},
    {"kb1", "\x1bOt", 331}, {"kb3", "\x1bOv", 333}, {"kc2", "\x1bOr", 336},
    {"kp5", "\x1bOE", 332}, {"kpADD", "\x1bOk", 43}, {"kpCMA", "\x1bOl", 44},
    {"kpDIV", "\x1bOo", 47}, {"kpDOT", "\x1bOn", 46}, {"kpMUL", "\x1bOj", 42},
    {"kpSUB", "\x1bOm", 45}, {"kpZRO", "\x1bOp", 48},
};

// sun
const EntryKey kSunKeys[] = {
    {"kb2", "\x1b[218z", 332}, {"kbs", "\x08", 8}, {"kcub1", "\x1b[D", 331},
    {"kcud1", "\x1b[B", 336}, {"kcuf1", "\x1b[C", 333}, {"kcuu1", "\x1b[A", 328},
    {"kdch1", "\x7f", 339}, {"kend", "\x1b[220z", 335}, {"kf1", "\x1b[224z", 315},
    {"kf10", "\x1b[233z", 324}, {"kf11", "\x1b[234z", 389}, {"kf12", "\x1b[235z", 390},
    {"kf2", "\x1b[225z", 316}, {"kf3", "\x1b[226z", 317}, {"kf4", "\x1b[227z", 318},
    {"kf5", "\x1b[228z", 319}, {"kf6", "\x1b[229z", 320}, {"kf7", "\x1b[230z", 321},
    {"kf8", "\x1b[231z", 322}, {"kf9", "\x1b[232z", 323}, {"khome", "\x1b[214z", 327},
    {"kich1", "\x1b[247z", 338}, {"knp", "\x1b[222z", 337}, {"kpp", "\x1b[216z", 329},
};

// cons25
const EntryKey kCons25Keys[] = {
    {"kb2", "\x1b[E", 332}, {"kbs", "\x08", 8}, {"kcbt", "\x1b[Z", 271},
    {"kcub1", "\x1b[D", 331}, {"kcud1", "\x1b[B", 336}, {"kcuf1", "\x1b[C", 333},
    {"kcuu1", "\x1b[A", 328}, {"kdch1", "\x7f", 339}, {"kend", "\x1b[F", 335},
    {"kf1", "\x1b[M", 315}, {"kf10", "\x1b[V", 324}, {"kf11", "\x1b[W", 389},
    {"kf12", "\x1b[X", 390}, {"kf13", "\x1b[Y", 340}, {"kf14", "\x1b[Z", 271 /* also kcbt: Shift-Tab wins */},
    {"kf15", "\x1b[a", 342}, {"kf16", "\x1b[b", 343}, {"kf17", "\x1b[c", 344},
    {"kf18", "\x1b[d", 345}, {"kf19", "\x1b[e", 346}, {"kf2", "\x1b[N", 316},
    {"kf20", "\x1b[f", 347}, {"kf21", "\x1b[g", 348}, {"kf22", "\x1b[h", 349},
    {"kf23", "\x1b[i", 391}, {"kf24", "\x1b[j", 392}, {"kf25", "\x1b[k", 350},
    {"kf26", "\x1b[l", 351}, {"kf27", "\x1b[m", 352}, {"kf28", "\x1b[n", 353},
    {"kf29", "\x1b[o", 354}, {"kf3", "\x1b[O", 317}, {"kf30", "\x1b[p", 355},
    {"kf31", "\x1b[q", 356}, {"kf32", "\x1b[r", 357}, {"kf33", "\x1b[s", 358},
    {"kf34", "\x1b[t", 359}, {"kf35", "\x1b[u", 393}, {"kf36", "\x1b[v", 394},
    {"kf37", "\x1b[w", 350}, {"kf38", "\x1b[x", 351}, {"kf39", "\x1b[y", 352},
    {"kf4", "\x1b[P", 318}, {"kf40", "\x1b[z", 353}, {"kf41", "\x1b[@", 354},
    {"kf42", "\x1b[[", 355}, {"kf43", "\x1b[\\", 356}, {"kf44", "\x1b[]", 357},
    {"kf45", "\x1b[^", 358}, {"kf46", "\x1b[_", 359}, {"kf47", "\x1b[`", 393},
    {"kf48", "\x1b[{", 394}, {"kf5", "\x1b[Q", 319}, {"kf6", "\x1b[R", 320},
    {"kf7", "\x1b[S", 321}, {"kf8", "\x1b[T", 322}, {"kf9", "\x1b[U", 323},
    {"khome", "\x1b[H", 327}, {"kich1", "\x1b[L", 338}, {"knp", "\x1b[G", 337},
    {"kpp", "\x1b[I", 329},
};

// Ties a TERM name to its key table, as the parameter of the EntryKeys tests. The tables differ in
// length, so their rows are copied into a vector to give them one common type.
struct Entry {
  // Chooses the entry in TerminalHost::Open and LoadTerminalCaps, and also gives the test its
  // name. The terminal database of the machine must hold the entry, or loading it fails and the
  // test with it.
  const char* term;
  // The expected code belongs to the entry and not to the bytes alone: the single byte 7f is 8 for
  // linux but 339 for sun and cons25.
  std::vector<EntryKey> keys;
};

// googletest finds this by argument-dependent lookup when it prints a parameter, so it must stay
// in the namespace of Entry. Without it a failure would show the raw bytes of the struct instead
// of the terminal's name.
void PrintTo(const Entry& entry, std::ostream* os) { *os << entry.term; }

// A new table is tested only once it is added here, since the suite is instantiated from this
// array. The names must still differ after everything but letters and digits is dropped, because
// the test names are made from them that way.
const Entry kEntries[] = {
    {"linux", {std::begin(kLinuxKeys), std::end(kLinuxKeys)}},
    {"vt100", {std::begin(kVt100Keys), std::end(kVt100Keys)}},
    {"vt220", {std::begin(kVt220Keys), std::end(kVt220Keys)}},
    {"rxvt-unicode-256color", {std::begin(kRxvtUnicode256colorKeys), std::end(kRxvtUnicode256colorKeys)}},
    {"screen-256color", {std::begin(kScreen256colorKeys), std::end(kScreen256colorKeys)}},
    {"tmux-256color", {std::begin(kTmux256colorKeys), std::end(kTmux256colorKeys)}},
    {"xterm-256color", {std::begin(kXterm256colorKeys), std::end(kXterm256colorKeys)}},
    {"sun", {std::begin(kSunKeys), std::end(kSunKeys)}},
    {"cons25", {std::begin(kCons25Keys), std::end(kCons25Keys)}},
};

// The code the key input makes of a keystroke: the character, else 256 + scan, the cursor
// block (327 to 339) moved by the first of Alt (80), Shift (100) and Ctrl (120) held.
Code CodeOf(const KeyStroke& k) {
  // A character wins over the scan code, and the shift state is then not looked at: keypad Enter
  // gives 13 and keypad plus gives 43, whatever scan code came with them.
  if (k.ch != 0) return k.ch;
  // Function keys carry their modifier in the scan code itself, so this sum is already their final
  // code: plain F5 is 256 + 63 = 319 and Ctrl-F5 is 256 + 98 = 354.
  Code code = static_cast<Code>(256 + k.scan);
  // Only scans 71 to 83 get an offset. Ctrl-Left is expected as 371, which is scan 115 and so
  // outside the block; it passes through unchanged even when Shift is held as well, as kLFT6
  // requires.
  if (code >= 327 && code <= 339) {
    // The chain adds one offset at most, and its order decides which. Left is 331, so Shift-Left
    // gives 431; Alt-Shift-Left (kLFT4) must give 411 and not 431 or 511, which is why Alt is
    // asked first.
    if (k.shift & kAlt)
      code += 80;
    else if (k.shift & (kLeftShift | kRightShift))
      code += 100;
    else if (k.shift & kCtrl)
      code += 120;
  }
  // The largest sum the block can give is 339 + 120 = 459, so the 16-bit code does not overflow
  // there.
  return code;
}

// 256 + 98, the same code the xterm-256color and tmux-256color tables expect for kf29.
constexpr Code kCtrlF5 = 354;

// Opens a host on the fake terminal for the given TERM. The host works through a pointer to the
// terminal, so callers declare the terminal first; locals are destroyed in reverse order and the
// host goes before what it points to.
std::unique_ptr<TerminalHost> OpenHost(FakeTerminal& terminal, const char* term) {
  TerminalHost::Options options;
  // Routes the host's system calls to the fake, so input, output and time come from the test's
  // script instead of a real terminal.
  options.system = &terminal;
  // The fake's Poll reports input only for this descriptor number; with another one the scripted
  // bytes would never be announced.
  options.in_fd = FakeTerminal::kIn;
  options.out_fd = FakeTerminal::kOut;
  options.term = term;
  options.utf8 = true;
  std::string error;
  int status = -1;
  auto host = TerminalHost::Open(options, error, status);
  // A fatal ASSERT works only in a function that returns void, so this one just records the
  // failure, with the reason from Open, and returns the null pointer. Each caller therefore has to
  // ASSERT_TRUE(host) before using it.
  EXPECT_TRUE(host) << term << ": " << error;
  return host;
}

// Holds no state: each test builds its own terminal and host, so no key or clock time carries over
// from one entry to the next.
class EntryKeys : public testing::TestWithParam<Entry> {};

// Schedules the whole table first and then reads it back in the same order, checking the code of
// each key and also the virtual time at which it was delivered.
TEST_P(EntryKeys, EachKeyTheEntryNamesGivesItsCodeTheMomentItArrives) {
  FakeTerminal terminal;
  auto host = OpenHost(terminal, GetParam().term);
  ASSERT_TRUE(host);
  // Later than the fake clock's start at 1000, so nothing is due yet when the host opens. The
  // increment comes before the use, so the first key arrives at 2100, the second at 2200 and so
  // on.
  uint64_t at = 2000;
  // Times must ascend, because the fake looks only at the front of its queue. The gap of 100 ms
  // keeps the keys apart: each one is a chunk of its own, and a read never returns bytes from two
  // chunks.
  for (const EntryKey& k : GetParam().keys) terminal.InputAt(at += 100, std::string(k.bytes));
  // Back to the start, so that the second loop steps through the same arrival times.
  at = 2000;
  for (const EntryKey& k : GetParam().keys) {
    SCOPED_TRACE(k.cap);
    InputEvent event;
    // Fatal, since without an event the checks below would look at an empty one. If the host
    // swallowed the last key and went on waiting, the fake would throw BlockedForever, which fails
    // the test instead of hanging it.
    ASSERT_TRUE(host->WaitInput(kForever, event));
    ASSERT_EQ(event.kind, InputEvent::Kind::kKey);
    // Not fatal, so one run lists each wrong key of the entry, named by the trace above.
    EXPECT_EQ(CodeOf(event.key), k.code);
    // The clock moves only while the host sleeps in Poll. A decoder that waited 50 ms to see
    // whether more bytes follow would deliver the first key at 2150 instead of 2100. The increment
    // inside the macro is sound because EXPECT_EQ evaluates its arguments once.
    EXPECT_EQ(terminal.now, at += 100) << "known without waiting for more";
  }
}

// The table above holds every key string the program takes from the entry.
TEST_P(EntryKeys, TheTableHoldsEveryKeyStringTheProgramReads) {
  // Loads the entry directly, without a host or a fake terminal, because only the list of key
  // strings is of interest here.
  TerminalCaps caps;
  std::string error;
  ASSERT_TRUE(LoadTerminalCaps(GetParam().term, -1, true, caps, error)) << error;
  // Compares by bytes alone. Strings that occur twice in a table, such as ESC [ Z for kcbt and
  // kf14 in cons25, fall together, which does no harm to a membership test.
  std::set<std::string_view> listed;
  for (const EntryKey& k : GetParam().keys) listed.insert(k.bytes);
  // Without this check an entry that yields no keys would pass, as the loop below would have
  // nothing to compare.
  EXPECT_FALSE(caps.keys.empty());
  // Looks one way only: a string the program reads must be listed, while a listed one the program
  // ignores is left to the test before this. The message drops the first byte, usually ESC, to
  // stay printable; a one-byte key therefore shows as empty text.
  for (const KeyString& k : caps.keys) EXPECT_TRUE(listed.count(k.bytes)) << k.bytes.substr(1);
}

// The window move key as the terminals send it (xterm, VTE, tmux: ESC [ 15;5~; rxvt:
// ESC [ 15^) stays Ctrl-F5 under every TERM, whatever the entry names.
TEST_P(EntryKeys, CtrlF5StaysTheWindowMoveKey) {
  FakeTerminal terminal;
  auto host = OpenHost(terminal, GetParam().term);
  ASSERT_TRUE(host);
  // Many of the entries do not name this string, vt100 and linux among them, so it must be
  // recognised apart from the entry's own keys. The two spellings arrive 100 ms apart and are read
  // as separate keys.
  terminal.InputAt(2000, "\x1b[15;5~");
  terminal.InputAt(2100, "\x1b[15^");
  for (int i = 0; i < 2; ++i) {
    InputEvent event;
    ASSERT_TRUE(host->WaitInput(kForever, event));
    // Only the code is compared here, not the time, unlike in the test of the whole table.
    EXPECT_EQ(CodeOf(event.key), kCtrlF5);
  }
}

// The keypad stays numeric, so that the terminal itself sends digits with NumLock on and
// cursor keys with NumLock off; only vt100, whose F5 to F10 are keypad keys, and rxvt, which
// sends digits with NumLock on in application mode too, get the keypad's application mode.
TEST(Keypad, TheModesLeaveItNumericExceptWhereItsKeysAreReadRight) {
  // Each row says whether the mode strings for that TERM may contain the switch to keypad
  // application mode. The false rows matter as much as the true ones, since they fail if the
  // switch slips in.
  const struct {
    const char* term;
    bool application;
  } cases[] = {{"xterm-256color", false}, {"rxvt-unicode-256color", true},
               {"screen-256color", false}, {"tmux-256color", false}, {"vt100", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term);
    TerminalCaps caps;
    std::string error;
    ASSERT_TRUE(LoadTerminalCaps(c.term, -1, true, caps, error)) << error;
    // The strings of all modes are joined, so the checks do not depend on which mode carries a
    // sequence or on the order of the modes.
    std::string set, reset;
    for (const TerminalMode& mode : TerminalHost::ModesFor(caps)) {
      set += mode.set;
      reset += mode.reset;
    }
    // ESC = turns keypad application mode on and ESC > turns it off. Both comparisons are
    // equalities with the expected flag, so a mode that is set without its matching reset fails,
    // and so does a reset for a mode never set.
    EXPECT_EQ(set.find("\x1b=") != std::string::npos, c.application);
    EXPECT_EQ(reset.find("\x1b>") != std::string::npos, c.application);
    // An entry's smkx often switches the cursor keys and the keypad together. Leaving out the
    // keypad part must not lose ESC [ ?1h, because entries such as xterm-256color name the cursor
    // keys in the form that mode produces, ESC O A for Up.
    if (caps.smkx.find("\x1b[?1h") != std::string::npos) {
      EXPECT_NE(set.find("\x1b[?1h"), std::string::npos) << "the cursor keys' mode stays";
    }
  }
}

// What a keypad in application mode sends is read by the terminal it comes from: rxvt sends
// its cursor keys so with NumLock off (with NumLock on it sends digits), DEC's terminals
// their digits; an entry's own names win (vt100's ESC O x is F10).
TEST(Keypad, ApplicationModeSpellingsAreReadByTheTerminalFamily) {
  const struct {
    const char* term;
    // Several keys written back to back with no gap, three bytes each; the first row is 33 bytes
    // for 11 keys. The decoder has to find the borders itself.
    std::string_view bytes;
    // One code for each key in bytes, in order. The length also tells the read loop when to stop.
    std::vector<Code> codes;
  } cases[] = {
      {"rxvt-unicode-256color", "\x1bOw\x1bOx\x1bOy\x1bOt\x1bOu\x1bOv\x1bOq\x1bOr\x1bOs\x1bOp\x1bOn",
       {327, 328, 329, 331, 332, 333, 335, 336, 337, 338, 339}},
      {"rxvt-unicode-256color", "\x1bOk\x1bOm\x1bOj\x1bOo\x1bOM", {'+', '-', '*', '/', 13}},
      {"vt220", "\x1bOw\x1bOx\x1bOp\x1bOn\x1bOM", {'7', '8', '0', '.', 13}},
      {"screen-256color", "\x1bOt\x1bOy", {'4', '9'}},
      {"vt100", "\x1bOx\x1bOt\x1bOy", {324, 319, '9'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term);
    FakeTerminal terminal;
    auto host = OpenHost(terminal, c.term);
    ASSERT_TRUE(host);
    // One chunk at a single time, so the keys can reach the decoder in one read, unlike the spaced
    // keys of the EntryKeys tests.
    terminal.InputAt(2000, std::string(c.bytes));
    std::vector<Code> codes;
    InputEvent event;
    // The count is tested first, so the host is not asked again once enough codes are in; with no
    // input left, an endless wait would make the fake throw BlockedForever.
    while (codes.size() < c.codes.size() && host->WaitInput(kForever, event))
      codes.push_back(CodeOf(event.key));
    // Compares the whole sequence at once. In the vt100 row ESC O x and ESC O t are named by the
    // entry and give F10 and F5, while ESC O y is not named there and falls back to the digit 9.
    EXPECT_EQ(codes, c.codes);
    // Catches a key decoded twice or leftover bytes turned into an extra event. It passes 0 and
    // not kForever, because no further input is scheduled.
    EXPECT_FALSE(host->WaitInput(0, event)) << "and nothing else";
  }
}

// Runs each EntryKeys test once for each element of kEntries, under names such as
// Installed/EntryKeys.CtrlF5StaysTheWindowMoveKey/vt100.
INSTANTIATE_TEST_SUITE_P(Installed, EntryKeys, testing::ValuesIn(kEntries),
                         [](const testing::TestParamInfo<Entry>& info) {
                           // googletest accepts only letters, digits and underscores in a
                           // parameter name, so the hyphens have to go: xterm-256color becomes
                           // xterm256color.
                           std::string name;
                           // The view makes the C string iterable and leaves out its final zero.
                           // The cast below is needed because isalnum is undefined for negative
                           // values other than EOF.
                           for (char c : std::string_view(info.param.term))
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           return name;
                         });

}  // namespace
}  // namespace zentrel
