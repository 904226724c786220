#ifndef MOLTNRAY_DRIVER_USAGE_TEXT_H_
#define MOLTNRAY_DRIVER_USAGE_TEXT_H_

namespace driver {

// --help, one line a string.
inline constexpr const char* kUsage[] = {
    "Usage: moltnray [--exclude NAME]... [--exclude-file FILE] [--template FILE]",
    "                NODE COUNT MODE OUTFILE [COUNT MODE OUTFILE]...",
    "       moltnray --check NODE [OUTFILE]",
    "       moltnray --check NODE COUNT MODE OUTFILE [COUNT MODE OUTFILE]...",
    "  (with any of them: [--drive LETTER=DIR]... [-q|--quiet] [--log FILE])",
    "       moltnray --print-template [builtin|plain]",
    "       moltnray --help | --version",
    "Writes a bulletin of the host's top users by bytes, calls or messages.",
    "",
    "  NODE      the node whose configuration $SYSTEM/config.NODE names users.dat",
    "  COUNT     rows in the table: decimal, or hexadecimal after '$'; -1 every user",
    "            (read within 32 bits, then modulo 65536; beyond 32 bits: no rows)",
    "  MODE      U/u by uploaded bytes, C/c calls, M/m messages, else downloaded bytes",
    "  OUTFILE   the bulletin to write; an earlier one is replaced once the new is whole",
    "            (one read of users.dat writes one bulletin for each triple; each",
    "            a file of its own, neither the template nor an exclude file)",
    "  SYSTEM    (environment) the host's system directory, as the host names it",
    "",
    "  --exclude NAME       leave the user NAME out of the table (A-Z as a-z)",
    "  --exclude-file FILE  leave out every name in FILE, one a line (';' comments)",
    "  --template FILE      draw the bulletin with the template FILE",
    "  --print-template [builtin|plain]  write the built-in template, to start one",
    "                       from; plain: the same art without colour codes",
    "  --check NODE [OUTFILE]  show what a run would use and whether it would work;",
    "                       writes nothing; with the run's lists, also how each",
    "                       COUNT and MODE is read and where its read pass stops",
    "  --drive C=DIR        DOS drive C: is the directory DIR (repeatable); once one",
    "                       is given, a name on an unmapped drive is path not found",
    "  -q, --quiet          no console lines unless the run fails; then also one",
    "                       that says why, with the --check command to paste",
    "  --log FILE           add one line for each run to FILE: the time, the node,",
    "                       what it wrote or why it stopped, the exit code",
    "  -h, --help           show this text",
    "  -V, --version        show the version",
    "",
    "DOS names: '\\' becomes '/', a part missing as written is matched ignoring case,",
    "and without --drive a drive letter is a relative name (C:\\BBS is ./C:/BBS).",
    "",
    "Exit: 0 written; 1 no users.dat; 64 wrong arguments; 203 out of memory;",
    "205/207 a total overflows or is invalid; 255 Ctrl-C; any other: the error number",
    "of the failed I/O (2 file not found, 3 path not found, 5 access denied, 100 short",
    "file, 101 disk full ...), also shown as \"Runtime error NNN at SSSS:OOOO.\"",
};

}  // namespace driver

#endif  // MOLTNRAY_DRIVER_USAGE_TEXT_H_
