// valm-project: runs the projection of one or more scenarios of a settings
// file and prints the series of the 101 years as CSV, or draws them.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "model/model_data.h"
#include "model/projection.h"
#include "settings/settings.h"
#include "tools/project/output.h"
#include "tools/project/plot.h"

namespace {

constexpr int kBadArguments = 2;
constexpr int kUnreadableSettings = 1;
constexpr int kCannotWrite = 1;
// Like the program's own load: a short last record is completed with zeros.

constexpr const char* kUsage =
    "usage: valm-project [--settings FILE] [--scenario N]... [--set FIELD=VALUE]...\n"
    "                    [--intervention GROUP,ENTRY,FROM,FACTOR,TO]...\n"
    "                    [--run \"NAME: OPTIONS\"]... [--series NAME[,NAME...]]\n"
    "                    [--format wide|long] [--plot FILE.svg|FILE.png]\n"
    "                    [--scale auto|log|linear] [--title TEXT]\n"
    "\n"
    "Runs the 101-year projection of one or more scenarios and prints it as CSV:\n"
    "a header of the series names, then one row per year. Years and event codes\n"
    "are integers; every other value is printed with 17 significant digits.\n"
    "With --plot it draws the chosen series as a chart instead.\n"
    "\n"
    "  --settings FILE   the settings file (default: the distributed VALMOR.DTA,\n"
    "                    looked for beside this program, in run/ beside it, then\n"
    "                    in the installed data directory)\n"
    "  --scenario N      scenario 0..9 (default 0; scenario 0 gets its standard\n"
    "                    defaults, as at the start of the program); given more\n"
    "                    than once, each scenario is a run of its own\n"
    "  --set FIELD=VALUE a parameter of the scenario, within the range of the\n"
    "                    scenario form:\n"
    "%s"
    "                      StartYear        1940 .. 1979 (whole)\n"
    "  --strict          a stored parameter outside its range stops the run with\n"
    "                    exit code 1 (without it, each is named on standard error)\n"
    "  --intervention GROUP,ENTRY,FROM,FACTOR,TO\n"
    "                    an intervention entry of the scenario: GROUP 0 scales\n"
    "                    HighRiskRate, 1 GeneralRate, 2 CaseRate; ENTRY 0..4;\n"
    "                    FROM 1960..2060, FACTOR 0..9.999, TO 1961..2060;\n"
    "                    FROM 0 or FACTOR 0 empties the entry\n"
    "  --run \"NAME: OPTIONS\"\n"
    "                    a run named NAME: the scenario with OPTIONS (--scenario,\n"
    "                    --set and --intervention) added to those given outside\n"
    "                    any --run; \"NAME\" alone runs them unchanged (the name\n"
    "                    ends at the first colon)\n"
    "  --series NAME,... the series to print or draw, by their CSV names (default:\n"
    "                    all of them; for --plot, TotalNewInfections)\n"
    "  --format wide     one column per run for each series (the default; a\n"
    "                    column is named \"SERIES (RUN)\" when there are runs)\n"
    "  --format long     a first column \"run\" and one row per run and year\n"
    "  --plot FILE       draws the series against the years, one line per series\n"
    "                    and run, as SVG or PNG (by the name's ending), 1280x720;\n"
    "                    the reported cases of the settings file are drawn as dots\n"
    "                    with TotalNewCases; nothing is printed. The chart is\n"
    "                    written beside FILE and then takes its place: a chart\n"
    "                    that cannot be written leaves FILE as it was, and a\n"
    "                    link at FILE is replaced, not written through\n"
    "  --scale S         auto (logarithmic where the values span more than two\n"
    "                    powers of ten, else linear), log or linear\n"
    "  --title TEXT      the chart's title (default: the series' name)\n"
    "  --help            this text\n"
    "\n"
    "Examples:\n"
    "  valm-project --series TotalNewInfections,TotalDeaths > epidemic.csv\n"
    "  valm-project --scenario 0 --scenario 1 --series TotalInfected --format wide\n"
    "  valm-project --run \"no change\" \\\n"
    "               --run \"condoms 1987-91: --intervention 0,0,1987,0.9,1991\" \\\n"
    "               --series TotalNewInfections --plot condoms.svg\n"
    "\n"
    "Exit codes: 0 done, 1 the settings file cannot be read (or, with --strict,\n"
    "holds a parameter outside its range) or the chart cannot be written,\n"
    "2 bad arguments.\n";

struct Failure {
  int code;
  std::string message;
};

void PrintUsage() {
  std::string fields;
  for (const model::ScenarioFieldInfo& f : model::kScenarioFields) {
    char line[128];
    std::snprintf(line, sizeof line, "                      %-16s %g .. %g%s\n", f.name, f.lower,
                  f.upper, f.whole ? " (whole)" : "");
    fields += line;
  }
  std::printf(kUsage, fields.c_str());
}

std::optional<double> ParseReal(std::string_view text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<long> ParseInteger(std::string_view text) {
  long value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, error] = std::from_chars(text.data(), end, value);
  // "-0" is no way to write a count or a year.
  if (error != std::errc() || ptr != end || (value == 0 && text[0] == '-')) return std::nullopt;
  return value;
}

std::string Text(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%g", value);
  return buffer;
}

enum class Format { kWide, kLong };

struct Options {
  std::optional<std::string> settings;
  std::vector<int16_t> scenarios;
  std::vector<std::string> sets;
  std::vector<std::string> interventions;
  std::vector<std::string> runs;  // each --run as given
  std::vector<int> series;        // indexes into model::RealSeries
  std::optional<std::string> plot;
  std::string title;
  project::Scale scale = project::Scale::kAuto;
  Format format = Format::kWide;
  bool strict = false;
};

// One projection to run: a scenario with changes of its own.
struct RunRequest {
  std::string name;
  bool named = false;  // errors name the run when there are several
  int16_t scenario = 0;
  std::vector<std::string> sets;
  std::vector<std::string> interventions;
};

// The options of a run, outside any --run and inside each: --scenario,
// --set and --intervention, bound to text that is checked afterwards, so
// that every message is the tool's own.
struct RunOptions {
  std::vector<std::string> scenarios;
  std::vector<std::string> sets;
  std::vector<std::string> interventions;
};

// One value per occurrence, every occurrence kept in order.
CLI::Option* Repeated(CLI::Option* option) {
  return option->expected(1)->allow_extra_args(false)->multi_option_policy(
      CLI::MultiOptionPolicy::TakeAll);
}

void AddRunOptions(CLI::App& app, RunOptions& run) {
  Repeated(app.add_option("--scenario", run.scenarios));
  Repeated(app.add_option("--set", run.sets));
  Repeated(app.add_option("--intervention", run.interventions));
}

// Parses args (in the order given) into app, in the tool's own words: an
// option without its value, or an argument that is none of app's options.
// unknown says how the second is told.
void ParseInto(CLI::App& app, std::vector<std::string> args,
               const std::function<std::string(const std::string&)>& unknown) {
  // The library reads the arguments from the back.
  std::reverse(args.begin(), args.end());
  try {
    app.parse(args);
  } catch (const CLI::ArgumentMismatch& error) {
    const std::string what = error.what();
    throw Failure{kBadArguments, what.substr(0, what.find(':')) + " needs a value"};
  } catch (const CLI::ParseError& error) {
    throw Failure{kBadArguments, error.what()};
  }
  const std::vector<std::string> extra = app.remaining();
  if (!extra.empty()) throw Failure{kBadArguments, unknown(extra.front())};
}

int16_t ParseScenario(const std::string& value) {
  const auto n = ParseInteger(value);
  if (!n || *n < 0 || *n >= model::kScenarioCount) {
    throw Failure{kBadArguments, "--scenario takes a number from 0 to 9, not '" + value + "'"};
  }
  return static_cast<int16_t>(*n);
}

std::vector<int> ParseSeries(const std::string& list) {
  std::vector<int> series;
  std::size_t from = 0;
  while (true) {
    const std::size_t comma = list.find(',', from);
    const std::string name = list.substr(from, comma - from);
    const int found = project::FindSeries(name);
    if (found < 0) {
      throw Failure{kBadArguments, "unknown series '" + name +
                                       "' (the names are those of the CSV header: " +
                                       project::SeriesNames() + ")"};
    }
    if (std::find(series.begin(), series.end(), found) == series.end()) series.push_back(found);
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  return series;
}

std::string Lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

Options ParseArguments(int argc, char** argv, bool& help) {
  Options options;
  CLI::App app("valm-project");
  app.set_help_flag();  // the tool's own usage text instead
  app.allow_extras();   // told in the tool's own words
  RunOptions outside;
  std::string settings;
  std::vector<std::string> series;
  std::string plot;
  std::string scale;
  std::string format;
  app.add_flag("-h,--help", help);
  app.add_option("--settings", settings)->take_last();
  AddRunOptions(app, outside);
  Repeated(app.add_option("--run", options.runs));
  Repeated(app.add_option("--series", series));
  app.add_option("--plot", plot)->take_last();
  app.add_option("--scale", scale)->take_last();
  app.add_option("--format", format)->take_last();
  app.add_option("--title", options.title)->take_last();
  app.add_flag("--strict", options.strict);
  ParseInto(app, std::vector<std::string>(argv + 1, argv + argc),
            [](const std::string& arg) { return "unknown argument '" + arg + "' (see --help)"; });

  if (app.count("--settings") != 0) options.settings = settings;
  for (const std::string& value : outside.scenarios) {
    options.scenarios.push_back(ParseScenario(value));
  }
  options.sets = outside.sets;
  options.interventions = outside.interventions;
  for (const std::string& list : series) {
    for (int s : ParseSeries(list)) {
      if (std::find(options.series.begin(), options.series.end(), s) == options.series.end()) {
        options.series.push_back(s);
      }
    }
  }
  if (app.count("--plot") != 0) {
    const std::string lowered = Lowered(plot);
    if (!lowered.ends_with(".svg") && !lowered.ends_with(".png")) {
      throw Failure{kBadArguments, "--plot writes FILE.svg or FILE.png, not '" + plot + "'"};
    }
    options.plot = plot;
  }
  if (app.count("--scale") != 0) {
    if (scale == "auto") {
      options.scale = project::Scale::kAuto;
    } else if (scale == "log") {
      options.scale = project::Scale::kLogarithmic;
    } else if (scale == "linear") {
      options.scale = project::Scale::kLinear;
    } else {
      throw Failure{kBadArguments, "--scale is auto, log or linear, not '" + scale + "'"};
    }
  }
  if (app.count("--format") != 0) {
    if (format != "wide" && format != "long") {
      throw Failure{kBadArguments, "--format is wide or long, not '" + format + "'"};
    }
    options.format = format == "wide" ? Format::kWide : Format::kLong;
  }
  return options;
}

std::filesystem::path DefaultSettingsFile() {
  std::vector<std::filesystem::path> places;
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    places.push_back(self.parent_path() / "VALMOR.DTA");
    places.push_back(self.parent_path() / "run" / "VALMOR.DTA");
    // An installed tree, wherever its prefix was moved: bin/ beside share/.
    places.push_back(self.parent_path().parent_path() / "share" / "valm" / "VALMOR.DTA");
  }
  places.emplace_back(VALM_INSTALLED_SETTINGS);
  for (const auto& place : places) {
    if (std::filesystem::is_regular_file(place, error)) return place;
  }
  throw Failure{kUnreadableSettings,
                "no distributed VALMOR.DTA found (looked beside the program and in " +
                    std::string(VALM_INSTALLED_SETTINGS) + "); name one with --settings"};
}

void LoadSettingsFile(const std::filesystem::path& path) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) {
    throw Failure{kUnreadableSettings, "settings file " + path.string() + " is a directory"};
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Failure{kUnreadableSettings, "cannot open settings file " + path.string()};
  settings::Block read{};
  in.read(reinterpret_cast<char*>(read.data()), static_cast<std::streamsize>(read.size()));
  if (in.bad()) throw Failure{kUnreadableSettings, "cannot read settings file " + path.string()};
  // The program's own test of a usable settings file, so that the tool
  // runs what the program would.
  const std::string problem =
      settings::SettingsFileProblem(read.data(), static_cast<std::size_t>(in.gcount()));
  if (!problem.empty()) {
    throw Failure{kUnreadableSettings, "settings file " + path.string() + ": " + problem};
  }
  settings::SettingsBlock = read;
}

// A range of the form, widened to its bounds as the settings file's 48-bit
// format holds them: a value typed at a bound is stored rounded, possibly
// just past it.
struct StoredRange {
  double lower;
  double upper;
  bool Holds(double value) const { return value >= lower && value <= upper; }
};

StoredRange RangeAsStored(double lower, double upper) {
  return {std::min(lower, settings::AsStored(lower)), std::max(upper, settings::AsStored(upper))};
}

// Names on standard error, one line each, every parameter of the scenario
// that lies outside the range of the scenario form (a damaged settings
// file); with strict, any such parameter stops the run.
void CheckStoredRanges(int16_t scenario, bool strict) {
  int found = 0;
  auto report = [&](const std::string& what, double value, const std::string& range) {
    std::fprintf(stderr, "valm-project: %s: scenario %d: %s is %s, outside %s\n",
                 strict ? "error" : "warning", static_cast<int>(scenario), what.c_str(),
                 Text(value).c_str(), range.c_str());
    ++found;
  };
  // Worked out once: every run is checked.
  static const auto field_ranges = [] {
    std::array<StoredRange, model::kScenarioFieldCount> ranges{};
    for (int16_t k = 0; k < model::kScenarioFieldCount; ++k) {
      ranges[k] = RangeAsStored(model::kScenarioFields[k].lower, model::kScenarioFields[k].upper);
    }
    return ranges;
  }();
  static const StoredRange factor_range = RangeAsStored(0, 9.999);
  for (int16_t k = 0; k < model::kScenarioFieldCount; ++k) {
    const model::ScenarioFieldInfo& info = model::kScenarioFields[k];
    const double value = model::ScenarioValue(scenario, k);
    if (!field_ranges[k].Holds(value) || (info.whole && value != std::floor(value))) {
      report(info.name, value, Text(info.lower) + " .. " + Text(info.upper));
    }
  }
  const int16_t year = model::ScenarioStartYear(scenario);
  if (year < model::kFirstStartYear || year > model::kLastStartYear) {
    report("StartYear", year, "1940 .. 1979");
  }
  for (int16_t g = 0; g < model::kGroupCount; ++g) {
    for (int16_t e = 0; e < model::kEntriesPerGroup; ++e) {
      const model::Intervention entry = model::LoadIntervention(scenario, g, e);
      if (entry.FromYear == 0 || entry.Factor == 0) continue;  // empty
      const std::string name = "intervention " + std::to_string(g) + "," + std::to_string(e) + " ";
      if (entry.FromYear < 1960 || entry.FromYear > 2060) {
        report(name + "FROM", entry.FromYear, "1960 .. 2060");
      }
      if (!factor_range.Holds(entry.Factor)) {
        report(name + "FACTOR", entry.Factor, "0 .. 9.999");
      }
      if (entry.ToYear < 1961 || entry.ToYear > 2060) {
        report(name + "TO", entry.ToYear, "1961 .. 2060");
      }
    }
  }
  if (strict && found > 0) {
    throw Failure{
        kUnreadableSettings,
        "scenario " + std::to_string(scenario) + " holds " + std::to_string(found) +
            (found == 1 ? " parameter outside its range" : " parameters outside their range") +
            " (--strict)"};
  }
}

void ApplySet(int16_t scenario, const std::string& assignment) {
  const std::size_t equals = assignment.find('=');
  if (equals == std::string::npos) {
    throw Failure{kBadArguments, "--set takes FIELD=VALUE, not '" + assignment + "'"};
  }
  const std::string field = assignment.substr(0, equals);
  const std::string text = assignment.substr(equals + 1);
  if (field == "StartYear") {
    // A whole year may be written with a point: 1979.0.
    const auto year = ParseReal(text);
    if (!year || *year < model::kFirstStartYear || *year > model::kLastStartYear ||
        *year != std::floor(*year)) {
      throw Failure{kBadArguments,
                    "StartYear takes a whole year from 1940 to 1979, not '" + text + "'"};
    }
    model::SetScenarioStartYear(scenario, static_cast<int16_t>(*year));
    return;
  }
  for (int16_t k = 0; k < model::kScenarioFieldCount; ++k) {
    const model::ScenarioFieldInfo& info = model::kScenarioFields[k];
    if (field != info.name) continue;
    const auto value = ParseReal(text);
    if (!value || *value < info.lower || *value > info.upper ||
        (info.whole && *value != std::floor(*value))) {
      throw Failure{kBadArguments,
                    field + " takes " + (info.whole ? "a whole number" : "a number") + " from " +
                        Text(info.lower) + " to " + Text(info.upper) + ", not '" + text + "'"};
    }
    model::SetScenarioValue(scenario, k, *value);
    return;
  }
  throw Failure{kBadArguments, "unknown field '" + field + "' (see --help)"};
}

void ApplyIntervention(int16_t scenario, const std::string& text) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  while (true) {
    const std::size_t comma = text.find(',', from);
    parts.push_back(text.substr(from, comma - from));
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  const std::string form = "--intervention takes GROUP,ENTRY,FROM,FACTOR,TO";
  if (parts.size() != 5) throw Failure{kBadArguments, form + ", not '" + text + "'"};
  const auto group = ParseInteger(parts[0]);
  const auto entry = ParseInteger(parts[1]);
  const auto first = ParseInteger(parts[2]);
  const auto factor = ParseReal(parts[3]);
  const auto last = ParseInteger(parts[4]);
  if (!group || !entry || !first || !factor || !last) {
    throw Failure{kBadArguments, form + " with numbers, not '" + text + "'"};
  }
  if (*group < 0 || *group >= model::kGroupCount) {
    throw Failure{kBadArguments, "intervention GROUP is 0, 1 or 2, not " + parts[0]};
  }
  if (*entry < 0 || *entry >= model::kEntriesPerGroup) {
    throw Failure{kBadArguments, "intervention ENTRY is 0 to 4, not " + parts[1]};
  }
  const auto g = static_cast<int16_t>(*group);
  const auto e = static_cast<int16_t>(*entry);
  if (*first == 0 || *factor == 0) {
    model::ClearIntervention(scenario, g, e);
    return;
  }
  if (*first < 1960 || *first > 2060) {
    throw Failure{kBadArguments, "intervention FROM is 1960 to 2060 (or 0), not " + parts[2]};
  }
  if (*factor < 0 || *factor > 9.999) {
    throw Failure{kBadArguments, "intervention FACTOR is 0 to 9.999, not " + parts[3]};
  }
  if (*last < 1961 || *last > 2060) {
    throw Failure{kBadArguments, "intervention TO is 1961 to 2060, not " + parts[4]};
  }
  model::StoreIntervention(scenario, g, e,
                           {static_cast<int16_t>(*first), *factor, static_cast<int16_t>(*last)});
}

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The words of a run's options, between white space: a stream would split
// them alike, but making one costs a few thousand instructions per run.
std::vector<std::string> Words(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\v\f\r";
  std::vector<std::string> words;
  std::size_t from = text.find_first_not_of(kSpace);
  while (from != std::string_view::npos) {
    const std::size_t end = std::min(text.find_first_of(kSpace, from), text.size());
    words.emplace_back(text.substr(from, end - from));
    from = text.find_first_not_of(kSpace, end);
  }
  return words;
}

// Reads every --run with one parser: making a parser costs more
// instructions than a projection.
class RunParser {
 public:
  RunParser() : app_("run") {
    app_.set_help_flag();
    app_.allow_extras();
    AddRunOptions(app_, own_);
  }

  // "NAME" or "NAME: OPTIONS", where OPTIONS are --scenario, --set and
  // --intervention as on the command line, added to those given outside.
  RunRequest Parse(const std::string& text, const RunRequest& base) {
    const std::size_t colon = text.find(':');
    RunRequest run = base;
    run.named = true;
    run.name = Trimmed(text.substr(0, colon));
    if (run.name.empty()) {
      throw Failure{kBadArguments, "--run takes \"NAME: OPTIONS\", not '" + text + "'"};
    }
    if (colon == std::string::npos) return run;
    const std::vector<std::string> words = Words(std::string_view(text).substr(colon + 1));
    if (words.empty()) return run;
    try {
      // The parser sets only the options it is given.
      own_ = RunOptions{};
      ParseInto(app_, words, [](const std::string& word) {
        return "'" + word + "' is not --scenario, --set or --intervention";
      });
      // The last --scenario of a run is its scenario.
      for (const std::string& value : own_.scenarios) run.scenario = ParseScenario(value);
      run.sets.insert(run.sets.end(), own_.sets.begin(), own_.sets.end());
      run.interventions.insert(run.interventions.end(), own_.interventions.begin(),
                               own_.interventions.end());
    } catch (const Failure& failure) {
      throw Failure{failure.code, "run '" + run.name + "': " + failure.message};
    }
    return run;
  }

 private:
  RunOptions own_;  // bound to app_'s options
  CLI::App app_;
};

// One run per --run; without any, one per --scenario (or just scenario 0).
std::vector<RunRequest> BuildRuns(const Options& options) {
  RunRequest base;
  base.sets = options.sets;
  base.interventions = options.interventions;
  std::vector<RunRequest> runs;
  if (options.runs.empty()) {
    const std::vector<int16_t> scenarios =
        options.scenarios.empty() ? std::vector<int16_t>{0} : options.scenarios;
    for (std::size_t a = 0; a < scenarios.size(); ++a) {
      if (std::find(scenarios.begin(), scenarios.begin() + static_cast<std::ptrdiff_t>(a),
                    scenarios[a]) != scenarios.begin() + static_cast<std::ptrdiff_t>(a)) {
        throw Failure{kBadArguments, "--scenario " + std::to_string(scenarios[a]) +
                                         " is given twice; each --scenario is a run of its own"};
      }
    }
    for (int16_t scenario : scenarios) {
      RunRequest run = base;
      run.scenario = scenario;
      run.name = "scenario " + std::to_string(scenario);
      run.named = scenarios.size() > 1;
      runs.push_back(run);
    }
  } else {
    if (options.scenarios.size() > 1) {
      throw Failure{kBadArguments,
                    "with --run, give each run its own scenario: --run \"NAME: --scenario N\""};
    }
    if (!options.scenarios.empty()) base.scenario = options.scenarios.front();
    RunParser parser;
    runs.reserve(options.runs.size());
    for (const std::string& text : options.runs) runs.push_back(parser.Parse(text, base));
  }
  // A set, not every pair: a thousand runs are half a million comparisons.
  std::unordered_set<std::string_view> names;
  for (const RunRequest& run : runs) {
    if (!names.insert(run.name).second) {
      throw Failure{kBadArguments, "two runs are named '" + run.name + "'"};
    }
  }
  return runs;
}

project::RunResult Project(const RunRequest& run, bool strict, const std::vector<int>& series) {
  try {
    // Scenario 0 always starts from its standard defaults.
    if (run.scenario == 0) model::SetScenarioDefaults(0, 0);
    for (const std::string& s : run.sets) ApplySet(run.scenario, s);
    for (const std::string& s : run.interventions) ApplyIntervention(run.scenario, s);
    CheckStoredRanges(run.scenario, strict);
  } catch (const Failure& failure) {
    if (!run.named) throw;
    throw Failure{failure.code, "run '" + run.name + "': " + failure.message};
  }
  model::CurrentScenario = run.scenario;
  model::RunProjection();
  return project::CaptureRun(run.name, series);
}

// The reported new cases of the settings file, the years any are entered.
std::vector<project::PlotMark> ReportedNewCases() {
  std::vector<project::PlotMark> marks;
  for (int16_t year = model::kFirstReportedYear; year <= model::kLastReportedYear; ++year) {
    const double in_year = model::LoadReportedCases(year).InYear;
    if (in_year > 0) marks.push_back({year, in_year});
  }
  return marks;
}

// The series to print or draw, as indexes into model::RealSeries.
std::vector<int> ChosenSeries(const Options& options) {
  if (!options.series.empty()) return options.series;
  if (options.plot) return {project::FindSeries("TotalNewInfections")};
  std::vector<int> series;
  for (int k = 0; k < model::kRealSeriesCount; ++k) series.push_back(k);
  return series;
}

void WriteOutput(const Options& options, const std::vector<int>& series,
                 const std::vector<project::RunResult>& results,
                 const std::vector<project::PlotMark>& reported) {
  if (options.plot) {
    const project::Plot plot =
        project::BuildPlot(results, series, options.scale, options.title, reported);
    std::string error;
    if (!project::WritePlot(plot, *options.plot, error)) throw Failure{kCannotWrite, error};
    const std::string not_drawn = project::NotDrawn(plot);
    if (!not_drawn.empty()) {
      std::fprintf(stderr, "valm-project: warning: not drawn: %s\n", not_drawn.c_str());
    }
    return;
  }
  if (options.format == Format::kLong) {
    project::WriteLong(results, series, stdout);
    return;
  }
  for (const project::RunResult& run : results) {
    if (run.years != results.front().years) {
      throw Failure{kBadArguments, "runs '" + results.front().name + "' and '" + run.name +
                                       "' project different years: use --format long"};
    }
  }
  project::WriteWide(results, series, stdout);
}

}  // namespace

int main(int argc, char** argv) {
  // A file too large for the limit is a failed write, reported as one.
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    bool help = false;
    const Options options = ParseArguments(argc, argv, help);
    if (help) {
      PrintUsage();
      return 0;
    }
    const std::vector<RunRequest> runs = BuildRuns(options);
    LoadSettingsFile(options.settings ? std::filesystem::path(*options.settings)
                                      : DefaultSettingsFile());
    // Each run starts from the settings file as it was read.
    const auto as_read = settings::SettingsBlock;
    const std::vector<int> series = ChosenSeries(options);
    std::vector<project::RunResult> results;
    results.reserve(runs.size());
    for (const RunRequest& run : runs) {
      settings::SettingsBlock = as_read;
      results.push_back(Project(run, options.strict, series));
    }
    WriteOutput(options, series, results, ReportedNewCases());
    // A write too large for stdout's buffer goes straight to the file, so a
    // failed one shows only in the error flag.
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
      std::fprintf(stderr, "valm-project: error: cannot write the output\n");
      return 1;
    }
    return 0;
  } catch (const Failure& failure) {
    std::fprintf(stderr, "valm-project: error: %s\n", failure.message.c_str());
    return failure.code;
  }
}
