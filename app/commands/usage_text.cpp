/*
 * Supplies the fixed texts for --help and --version and puts together the line for a wrong command
 * line. RunCommand copies the two texts into the output's out, and the error line into its err
 * with status 2; nothing here prints or sets a status. The help is one literal with no link to the
 * code it describes, so its limits, such as 40 characters for a path or 0 to 99 for timeout, have
 * to be changed by hand when the settings or commands change.
 */
#include "app/commands/usage_text.h"

namespace zentrel {

namespace {

// Kept within 80 columns. Lines are added here.
constexpr char kHelp[] = R"(Usage: zentrel-setup [-C DIR]
       zentrel-setup [-C DIR] show [--json]
       zentrel-setup [-C DIR] get NAME...
       zentrel-setup [-C DIR] set [--from FILE] [NAME=VALUE...]
       zentrel-setup [-C DIR] check
       zentrel-setup --help | --version

Zentrel setup edits ZENTREL.CFG, the configuration of the Zentrel BBS door, in
the current directory (with -C DIR, in DIR). It loads the file, or starts from
the defaults of a new record when there is none.

Without a command it runs full screen and saves only when you quit and say so.
It needs a terminal that terminfo knows (TERM). Its screen is 80 x 25: a
larger terminal shows it centred; 80 x 24 shows rows 2-25 (rows 1-24 while
the cursor or a box being moved is on row 1); a smaller one shows what it
needs and waits for it to grow (Esc or Ctrl-C leave with status 4). Keys:
  main menu        Up, Down, Home, End; Enter or the highlighted letter
                   (Z D E B Q) chooses; Esc redraws the menu
  time slots, directories, errorlevels
                   Down, Up: next, previous field; Enter keeps, Esc forgets
  BBS specifics    Tab, Shift-Tab: boxes or fields; Space toggles; F10 or
                   Ctrl-S keeps, Esc forgets
  in a field       Left Right Home End Backspace Del; Ins insert or overwrite;
                   Alt-D clears
  exit prompt      S, F10 or Ctrl-S saves and exits; E exits without saving;
                   Esc goes back to the menu when there are changes, else exits
Ctrl-S saves wherever F10 does: GNOME Terminal keeps F10 for its menu (to free
it, turn off "Enable the menu accelerator key" in Preferences, General).

Commands (no terminal needed):
  show [--json]        every setting, "name = value" a line, or one JSON object
  get NAME...          the values of the named settings, one a line
  set NAME=VALUE...    change settings and save: all of them or none
  set --from FILE      the same, from lines as show prints them ("name = value";
                       blank lines and # comments too) in FILE, or - for
                       standard input; sysop and bbs_name lines are left out,
                       with a note where they differ. To copy a node:
    zentrel-setup -C n1 show | zentrel-setup -C n2 set --from -
  check                what in ZENTREL.CFG is out of the ordinary, a line each
                       (after -C, each line starts with DIR/ZENTREL.CFG)

Options:
  -C DIR, --directory=DIR   work on DIR/ZENTREL.CFG, for every form above
  --from FILE               set's lines, from FILE (where you are, not in DIR)
  -h, --help                this text
  -V, --version             the version
Options may stand before or after the command; "--" ends them.

Settings:
  slot1.start slot2.start slot3.start slot4.start   HH:MM, 00:00 to 23:59
  slot1.end   slot2.end   slot3.end   slot4.end     HH:MM, 00:00 to 23:59
  slot1.group slot2.group slot3.group slot4.group   0 to 255
  users_path text_path log_file                     text, at most 40 characters
  mailer                                            text, at most 12 characters
  errorlevel.38400 errorlevel.19200 errorlevel.14400 errorlevel.9600
  errorlevel.4800 errorlevel.2400 errorlevel.1200 errorlevel.300   0 to 255
  voice_phone birth_date show_logo frontdoor_log    yes or no
  fossil_port timeout                               0 to 99
  local_errorlevel                                  0 to 999
  sysop bbs_name                                    shown, never changed
Paths are stored in upper case. set refuses what does not fit instead of
cutting it. Texts are UTF-8 in a UTF-8 locale, code page 437 bytes otherwise.

Exit status:
  0  a normal end, saved or not; a command done; check found nothing
  1  ZENTREL.CFG is shorter than one record (corrupt), or a command cannot
     read it; set refused a value or its --from input, or get a name; check
     found something
  2  a wrong command line, or a -C directory that cannot be entered
  3  no terminal, or one terminfo does not know (full screen only)
  4  the terminal was smaller than 80 x 24 and Esc or Ctrl-C left (full
     screen only)
  N  "Runtime error N at ...": the system's error N, e.g. 13 permission
     denied, 28 no space left on the device, 30 read-only file system

See the manual page for more: man zentrel-setup
)";

}  // namespace

// Hands out a reference to a string that lives until the program ends, so a caller may keep it
// without a copy. The text ends with a line end of its own; a caller that added one would print a
// blank line after it.
const std::string& HelpText() {
  // Built on the first call only. The conversion from kHelp stops at the first zero byte, so the
  // text must not contain one.
  static const std::string text = kHelp;
  return text;
}

// Works as HelpText does: one string, built at the first call and shared by later ones.
const std::string& VersionText() {
  // The compiler joins these literals into one, so each carries its own line end; without it two
  // lines would run together.
  static const std::string text =
      "zentrel-setup 3.04\n"
      "Copyright (C) 2027 The Zentrel setup developers\n"
      "License MIT <https://opensource.org/license/mit>: you may use, change and pass it on.\n"
      "There is NO WARRANTY.\n";
  return text;
}

// Puts program in twice, at the front and in the command to try: "zentrel-setup" with "no command
// given" becomes "zentrel-setup: no command given; try 'zentrel-setup --help'". Both strings go in
// as they are, so the caller has to make a line end or control character in error printable, or
// the message is no longer one line.
std::string UsageErrorLine(const std::string& program, const std::string& error) {
  return program + ": " + error + "; try '" + program + " --help'\n";
}

}  // namespace zentrel
