// vexa-cli: the program's jobs on one exchange file, without a window.
//
// Every reply is written by the library's own save, so its bytes equal those
// of the program. File names reach the library as UTF-16: wmain on Windows,
// UTF-8 arguments converted elsewhere.
#include <array>
#include <charconv>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "Dump.h"
#include "JwwGaibu.h"
#include "Svg.h"
#include "TextFile.h"
#include "Tracer.h"

#ifndef VEXA_VERSION
// The macro must expand to a quoted string literal, because Run joins it to the neighbouring
// literals at compile time; a build that defines it has to keep the quotes in the value.
#define VEXA_VERSION "0.0.0"
#endif

namespace {

// These three values are the process's exit status as kHelp documents it, so a change here is a
// change of the interface that calling scripts see.
constexpr int kDone = 0;
constexpr int kNotWritten = 1;
constexpr int kUsage = 2;

// One literal, joined from the pieces by the compiler and written as it stands by WriteOut. Parse
// doesn't read it, so an option added or renamed there, or in SetTraceOption, has to be entered
// here by hand.
const char kHelp[] =
    "Usage:\n"
    "  vexa-cli [--diagonals] [--merge-overlaps] [--outline] [--colour-borders]\n"
    "           [--join] [--polylines] [--source-layers] [--arrangement]\n"
    "           [--output OUT] [FILE]\n"
    "      trace the outlines of the solids, as OK in the window does\n"
    "  vexa-cli --replay[=a1,...,a8] [--output OUT] [FILE]\n"
    "      write the whole selection back with attributes replaced\n"
    "  vexa-cli --replay-polylines[=a1,...,a8] [--output OUT] [FILE]\n"
    "      the same, with the lines of each polyline written together at the end\n"
    "  vexa-cli --dump [FILE]\n"
    "      the store as JSON Lines on standard output: a header object with every\n"
    "      field, then one object per entity in the order of EntNo\n"
    "  vexa-cli --counts [FILE]\n"
    "      the five solid counts, one per line as NAME COUNT, in this order:\n"
    "      triangles (EntSld3N), quadrilaterals (EntSld4N), circles (EntSldCN),\n"
    "      rings1 (EntSldON), rings2 (EntSldGN)\n"
    "  vexa-cli --svg OUT.svg [options of the trace] [FILE]\n"
    "      a picture of the selection and of the reply the trace would write with\n"
    "      the same options; FILE is left as it is. The solids filled (colour 10\n"
    "      in the solid's RGB value; any other colour number half transparent in\n"
    "      the palette below), the other entities in grey, the reply's lines,\n"
    "      curves and polyline blocks thin and dark with their end points marked,\n"
    "      and a legend with the counts, the options and the number of records.\n"
    "      Palette: 0 7f7f7f, 1 0072b2, 2 d55e00, 3 009e73, 4 cc79a7, 5 e69f00,\n"
    "      6 56b4e9, 7 8c564b, 8 6a3d9a, 9 b8a000; any other number n the hue\n"
    "      (137 n) mod 360 degrees at saturation 65% and lightness 45%\n"
    "\n"
    "FILE is the exchange file, JWC_TEMP.TXT in the current folder by default.\n"
    "Without --output the reply replaces FILE, as the program does.\n"
    "--output - writes the reply to standard output, and a device or FIFO named\n"
    "as OUT is written in place; the bytes are those of a file either way.\n"
    "a1..a8 replace layer group, layer, colour, line type, width, text colour,\n"
    "text base code and solid colour (RGB, with colour 10); -1 keeps the entity's\n"
    "own value. Without the list all eight are -1.\n"
    "\n"
    "Options of the trace (all off by default, any combination):\n"
    "  --diagonals       each quadrilateral's diagonal from corner 1 to corner 3 too\n"
    "  --merge-overlaps  straight edges that lie on one line and overlap in part are\n"
    "                    split at each other's end points and every piece is written\n"
    "                    once (within 1e-10); pieces that only touch stay apart\n"
    "  --outline         only the boundary of the area that the solids fill\n"
    "                    together: lines inside the fill are left out, a solid\n"
    "                    drawn twice gives its boundary once, one inside another\n"
    "                    gives nothing; circles and arcs are cut where other\n"
    "                    boundaries cross them. Implies --merge-overlaps, and\n"
    "                    --diagonals has no effect\n"
    "  --colour-borders  the outline, and also the borders where the colour seen\n"
    "                    changes (the colour of the last solid, in the selection's\n"
    "                    order, that covers a point); implies --outline\n"
    "  --join            straight pieces on one line that meet end to end become\n"
    "                    one line; arcs of one ellipse that meet end to end one arc\n"
    "                    (a circle or ellipse when they close)\n"
    "  --polylines       straight lines that meet end to end are written as polyline\n"
    "                    blocks; a chain ends where three or more lines meet\n"
    "  --source-layers   each line, circle and arc on the layer group and layer of\n"
    "                    the solid it comes from instead of the current ones;\n"
    "                    pieces on different layers are not joined or chained\n"
    "  --arrangement     the outline and colour borders read from one noded,\n"
    "                    labelled arrangement: the engine under way that is to\n"
    "                    take over the outline; a selection with a round solid\n"
    "                    too large, too small or too flat for it is traced as\n"
    "                    without it;\n"
    "                    with --merge-overlaps, the merge of any selection from\n"
    "                    an arrangement of every straight piece; with --join,\n"
    "                    the lines joined on the points' representatives\n"
    "\n"
    "Options for every job:\n"
    "  --encoding NAME  code page of files without a byte order mark, for reading\n"
    "                   and for the reply (for example cp932; default: the system's)\n"
    "  --help           this text\n"
    "  --version        the version\n"
    "\n"
    "Exit status: 0 done, 1 the reply, the output or the picture could not be\n"
    "written, 2 usage error.\n";

// Trace has no option of its own: it is what remains when no job option is given. Run's switch has
// a case for each value.
enum class Job { Trace, Replay, ReplayPolylines, Dump, Counts, Svg };

// Filled by Parse and then read by Run. The initial values are the meaning of an empty command
// line: trace with every trace option at its default and put the reply in place of the default
// exchange file.
struct Options {
  Job job = Job::Trace;
  // Set by the first job option. It makes a second one an error even when both name the same job,
  // so "--dump --dump" is refused as well.
  bool jobGiven = false;
  TraceOptions trace;
  std::string traceOptionGiven;  // the first trace option given, for the error message
  std::string traceOptions;      // every trace option given, once, for the picture's legend
  std::u16string svg;            // the picture's file
  // Without a value the reply goes back to the input file; the value "-" means standard output.
  // Run tells these cases apart only after the reply has been built.
  std::optional<std::u16string> output;
  std::optional<std::u16string> file;
  std::optional<std::string> encoding;
  std::array<int32_t, 8> attrs = {-1, -1, -1, -1, -1, -1, -1, -1};
  bool help = false;
  bool version = false;
};

// File names and arguments are held as UTF-16; messages, option names for SetTraceOption and the
// number parser need char strings, so they all pass through here.
std::string Narrow(std::u16string_view s) { return vexa::Utf16ToUtf8(std::u16string(s)); }

// Returns the exit status so that a caller can report and leave in one statement. The message goes
// in as an argument and not as the format, since it may quote a file name that contains a percent
// sign.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "vexa-cli: %s (try --help)\n", message.c_str());
  return kUsage;
}

// "a1,...,a8": exactly eight decimal integers.
bool ParseAttrs(std::u16string_view text, std::array<int32_t, 8>& attrs) {
  const std::string s = Narrow(text);
  size_t pos = 0;
  for (size_t k = 0; k < attrs.size(); ++k) {
    // The first seven fields end at a comma, the eighth at the end of the text. A ninth value
    // therefore stays inside the last field: in "1,2,3,4,5,6,7,8,9" that field is "8,9", the
    // parser stops at the comma and the list is refused.
    const size_t end = k + 1 < attrs.size() ? s.find(',', pos) : s.size();
    // No comma found means too few fields; an empty field, as in "1,,3" or after a trailing comma,
    // has its end equal to its start.
    if (end == std::string::npos || end == pos) return false;
    int32_t v = 0;
    const char* first = s.data() + pos;
    const char* last = s.data() + end;
    const auto r = std::from_chars(first, last, v);
    // The number has to fill the whole field. Blanks, a leading plus sign and trailing letters
    // fail, and so does a value outside the 32-bit range.
    if (r.ec != std::errc() || r.ptr != last) return false;
    // Values are stored as they are read, so after a failure the leading ones have already been
    // replaced; the caller gives up then and doesn't use them.
    attrs[k] = v;
    pos = end + 1;
  }
  return true;
}

// Parses the arguments into opt; an error message, or nothing when they are sound.
std::optional<std::string> Parse(const std::vector<std::u16string>& args, Options& opt) {
  auto setJob = [&opt](Job job) -> std::optional<std::string> {
    if (opt.jobGiven) return "only one of --replay, --replay-polylines, --dump, --counts, --svg";
    opt.job = job;
    opt.jobGiven = true;
    return std::nullopt;
  };
  bool optionsEnd = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::u16string_view a = args[i];
    // A lone "-" and an empty argument count as FILE, not as options. The test for empty has to
    // come before a[0] is read.
    if (optionsEnd || a.empty() || a[0] != u'-' || a == u"-") {
      if (opt.file) return "more than one FILE: " + Narrow(a);
      opt.file = std::u16string(a);
      continue;
    }
    if (a == u"--") {
      optionsEnd = true;
      continue;
    }
    // --name=value or --name value for the options that take a value.
    const size_t eq = a.find(u'=');
    // Only the first equals sign splits: "--svg=a=b.svg" gives the name "--svg" and the value
    // "a=b.svg". Without one, eq is npos and substr returns the whole argument.
    const std::u16string_view name = a.substr(0, eq);
    std::optional<std::u16string_view> inlineValue;
    if (eq != std::u16string_view::npos) inlineValue = a.substr(eq + 1);
    // Takes the text after the equals sign or else the next argument, moving i on so that the loop
    // doesn't see that argument again. The next argument is taken whatever it looks like, which is
    // what lets "--output -" work. An empty value still returns true, so callers test for it
    // themselves.
    auto value = [&](std::u16string_view& out) -> bool {
      if (inlineValue) {
        out = *inlineValue;
        return true;
      }
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::optional<std::string> error;
    // An option that takes no value falls through to the unknown-option error when one is
    // attached, as in "--help=x".
    if (name == u"--help" && !inlineValue) {
      opt.help = true;
    } else if (name == u"--version" && !inlineValue) {
      opt.version = true;
    } else if (name.starts_with(u"--") && !inlineValue &&
               SetTraceOption(opt.trace, Narrow(name.substr(2)))) {
      // SetTraceOption in the condition has already changed opt.trace when it returns true; what
      // follows only records the name for the error message and the legend.
      if (opt.traceOptionGiven.empty()) opt.traceOptionGiven = Narrow(name);
      const std::string given = Narrow(name);
      // The blanks on both sides make this a comparison of whole names, so an option whose name is
      // the beginning of another one's isn't taken as already listed.
      if ((" " + opt.traceOptions + " ").find(" " + given + " ") == std::string::npos)
        opt.traceOptions += (opt.traceOptions.empty() ? "" : " ") + given;
    } else if (name == u"--dump" && !inlineValue) {
      error = setJob(Job::Dump);
    } else if (name == u"--counts" && !inlineValue) {
      error = setJob(Job::Counts);
    } else if (name == u"--replay" || name == u"--replay-polylines") {
      error = setJob(name == u"--replay" ? Job::Replay : Job::ReplayPolylines);
      // The list is read only after an equals sign. In "--replay 1,2" the second word is a FILE,
      // and all eight attributes stay -1.
      if (!error && inlineValue && !ParseAttrs(*inlineValue, opt.attrs))
        error = "the list of " + Narrow(name) + " must be eight integers a1,...,a8";
    } else if (name == u"--svg") {
      std::u16string_view v;
      if (!value(v) || v.empty()) return std::string("--svg needs a file name");
      error = setJob(Job::Svg);
      opt.svg = std::u16string(v);
    } else if (name == u"--output") {
      std::u16string_view v;
      if (!value(v) || v.empty()) return std::string("--output needs a file name");
      // A repeated --output is refused, whereas a repeated --encoding replaces the earlier name.
      if (opt.output) return std::string("--output given twice");
      opt.output = std::u16string(v);
    } else if (name == u"--encoding") {
      std::u16string_view v;
      if (!value(v) || v.empty()) return std::string("--encoding needs a name");
      opt.encoding = Narrow(v);
    } else {
      return "unknown option " + Narrow(a);
    }
    if (error) return error;
  }
  // Checked after the loop because the job may come after the trace option: "--join --dump" and
  // "--dump --join" are both refused.
  if (!opt.traceOptionGiven.empty() && opt.job != Job::Trace && opt.job != Job::Svg)
    return opt.traceOptionGiven + " is for tracing only";
  // Dump and counts write to standard output and the picture has its own file name, so a reply
  // file would have nothing to receive.
  if (opt.output && (opt.job == Job::Dump || opt.job == Job::Counts || opt.job == Job::Svg))
    return std::string("--output is for the jobs that write a reply");
  return std::nullopt;
}

bool WriteOut(const std::string& text) {
  // The flush is part of the test: stdout is buffered, so a full disk or a closed pipe may show
  // only when the buffer is emptied, and the exit status must reflect that.
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
         std::fflush(stdout) == 0;
}

// Runs in a fixed order: arguments, help or version, code page, reading the store, the job, and
// then the save. Dump, counts and the picture return from the switch; trace and both replays leave
// their reply in JG and go on to the save at the end.
int Run(const std::vector<std::u16string>& args) {
  Options opt;
  if (const auto error = Parse(args, opt)) return UsageError(*error);
  // Parse has gone through all the arguments by now, so a bad option next to --help still ends as
  // a usage error.
  if (opt.help) return WriteOut(kHelp) ? kDone : kNotWritten;
  if (opt.version) return WriteOut("vexa-cli " VEXA_VERSION "\n") ? kDone : kNotWritten;
  // Has to come before OpenTempFile, which decodes a file without a byte order mark by this code
  // page.
  if (opt.encoding) vexa::SetAnsiCodePage(*opt.encoding);

  const std::u16string file = opt.file.value_or(u"JWC_TEMP.TXT");
  if (opt.job == Job::Svg) {
    // The picture never replaces the exchange file, by any name.
    std::error_code ec;
    // Equal strings are caught even when neither file exists. The second test finds one file under
    // two names, such as a relative and an absolute path; if the picture doesn't exist yet it
    // reports an error through ec instead of throwing, and the job goes on.
    if (opt.svg == file || std::filesystem::equivalent(std::filesystem::path(opt.svg),
                                                       std::filesystem::path(file), ec))
      return UsageError("the picture would replace " + Narrow(file));
  }
  TJGdata JG;
  // A failed read gives a message but doesn't end the run: the job carries on with the store as it
  // is, and the exit status depends on the writing alone.
  if (!JG.OpenTempFile(file))
    std::fprintf(stderr, "vexa-cli: %s could not be read; the store is empty\n",
                 Narrow(file).c_str());

  switch (opt.job) {
    case Job::Dump:
      return vexa_cli::DumpStore(JG, stdout) ? kDone : kNotWritten;
    case Job::Counts: {
      // The names and their order are the output format promised in kHelp, so scripts may rely on
      // both.
      const std::string text = "triangles " + std::to_string(JG.EntSld3N) +
                               "\nquadrilaterals " + std::to_string(JG.EntSld4N) +
                               "\ncircles " + std::to_string(JG.EntSldCN) + "\nrings1 " +
                               std::to_string(JG.EntSldON) + "\nrings2 " +
                               std::to_string(JG.EntSldGN) + "\n";
      return WriteOut(text) ? kDone : kNotWritten;
    }
    case Job::Trace:
      JG.S_Init();
      BuildTraceReply(JG, opt.trace);
      break;
    case Job::Svg: {
      // The trace is made as for the reply and drawn; only the reply's first
      // records are written, for the legend's count, and nothing is saved.
      JG.S_Init();
      // Has to run before WriteSvg, which adds the records already in JG's reply buffer to those
      // of the trace for the legend.
      BuildReplyHeader(JG);
      // The trace refers back to JG as its store, so JG must stay alive and unchanged until the
      // picture is written.
      const TTrace trace = TraceSolids(JG, opt.trace);
      vexa::FileOut out;
      // The chain stops at the first failure, so Commit is reached only when the whole picture has
      // been written.
      const bool written =
          out.Open(opt.svg) &&
          vexa_cli::WriteSvg(JG, trace, opt.traceOptions,
                             [&out](std::string_view bytes) { return out.Write(bytes); }) &&
          out.Commit();
      if (!written) {
        std::fprintf(stderr, "vexa-cli: the picture could not be written to %s\n",
                     Narrow(opt.svg).c_str());
        return kNotWritten;
      }
      return kDone;
    }
    case Job::Replay:
    case Job::ReplayPolylines: {
      JG.S_Init();
      // The elements a[0] to a[7] are a1 to a8 of the command line, in the order kHelp gives.
      const auto& a = opt.attrs;
      if (opt.job == Job::Replay)
        JG.S_EntAll(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
      else
        JG.S_EntAllp(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
      break;
    }
  }
  // An optional without a value never equals "-", so a run without --output goes on to the file
  // save below.
  if (opt.output == u"-") {
    // The same bytes as the save, on standard output; FILE is left as it is.
    const bool written = JG.SaveTempFileTo([](std::string_view bytes) {
      // A short write returns false to the save, and the flush is then skipped, since the result
      // is already a failure.
      return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
    }) && std::fflush(stdout) == 0;
    if (!written) {
      std::fprintf(stderr, "vexa-cli: the reply could not be written to standard output\n");
      return kNotWritten;
    }
    return kDone;
  }
  // With no --output the reply goes to the very name that was read, the default name included.
  const std::u16string out = opt.output.value_or(file);
  if (!JG.SaveTempFile(out)) {
    std::fprintf(stderr, "vexa-cli: the reply could not be written to %s\n",
                 Narrow(out).c_str());
    return kNotWritten;
  }
  return kDone;
}

}  // namespace

#ifdef _WIN32
// The arguments arrive as UTF-16 because wchar_t has 16 bits on Windows, so the cast only changes
// the pointer type. The binary mode must be set before Run writes anything.
int wmain(int argc, wchar_t** argv) {
  // JSON Lines and counts go out byte for byte, without CR LF translation.
  _setmode(_fileno(stdout), _O_BINARY);
  std::vector<std::u16string> args;
  for (int i = 1; i < argc; ++i)
    args.emplace_back(reinterpret_cast<const char16_t*>(argv[i]));
  return Run(args);
}
#else
// The signals are set before any output: once they are ignored, the failed write returns an error,
// which the checks in Run turn into exit status 1. Only LC_CTYPE is taken from the environment, so
// numbers keep the decimal point of the C locale.
int main(int argc, char** argv) {
  // A reply that reaches the file-size limit (ulimit -f) must fail like any
  // other failed write, with the temporary file removed and exit status 1,
  // instead of the signal ending the process with the file left behind.
  std::signal(SIGXFSZ, SIG_IGN);
  // So must a reply into a pipe or a FIFO whose reader has gone.
  std::signal(SIGPIPE, SIG_IGN);
  // The system's code page for files without a mark is the locale's character set.
  std::setlocale(LC_CTYPE, "");
  std::vector<std::u16string> args;
  // Arguments are read as UTF-8 whatever the locale or --encoding says; those two concern the
  // contents of files.
  for (int i = 1; i < argc; ++i) args.push_back(vexa::Utf8ToUtf16(argv[i]));
  return Run(args);
}
#endif
