#include "tools/project/output.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace project {

namespace {

// Same order as model::RealSeries.
constexpr std::array<SeriesLabel, model::kRealSeriesCount> kLabels = {{
    {"Population", "Population", "people"},
    {"ExcludedPop", "Population outside both transmission groups", "people"},
    {"HighRiskPop", "Population of the high-risk group", "people"},
    {"GeneralPop", "Population of the general group", "people"},
    {"HighRiskNewInfections", "New infections in the year, high-risk group", "people"},
    {"GeneralNewInfections", "New infections in the year, general group", "people"},
    {"CaseInfections", "New infections passed on by people with AIDS", "people"},
    {"HighRiskInfected", "People living with HIV, high-risk group", "people"},
    {"GeneralInfected", "People living with HIV, general group", "people"},
    {"HighRiskNewCases", "New AIDS cases in the year, high-risk group", "people"},
    {"GeneralNewCases", "New AIDS cases in the year, general group", "people"},
    {"HighRiskLivingCases", "People living with AIDS, high-risk group", "people"},
    {"GeneralLivingCases", "People living with AIDS, general group", "people"},
    {"HighRiskDeaths", "Deaths in the year, high-risk group", "people"},
    {"GeneralDeaths", "Deaths in the year, general group", "people"},
    {"TotalNewInfections", "New infections in the year", "people"},
    {"TotalNewCases", "New AIDS cases in the year", "people"},
    {"TotalLivingCases", "People living with AIDS", "people"},
    {"TotalInfected", "People living with HIV", "people"},
    {"TotalDeaths", "Deaths in the year", "people"},
    {"CumulativeDeaths", "Deaths since the start of the projection", "people"},
    {"CareCostPerCase", "Cost of care per case", "dollars"},
    {"AnnualCareCost", "Cost of care in the year", "dollars"},
    {"CumulativeCareCost", "Cost of care since the start of the projection", "dollars"},
}};

// A CSV field: quoted when it holds a comma, a quote or a line break.
std::string Field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// The CSV text, formatted straight into one buffer that is written out each
// time it fills. std::to_chars with 17 significant digits writes what
// printf's "%.17g" writes, in a fifth of the instructions: most of a long
// CSV's cost was printf's.
class CsvWriter {
 public:
  explicit CsvWriter(FILE* out) : out_(out) {}
  CsvWriter(const CsvWriter&) = delete;
  CsvWriter& operator=(const CsvWriter&) = delete;
  ~CsvWriter() { Flush(); }

  void Text(std::string_view text) {
    if (text.size() > buffer_.size()) {
      Flush();
      std::fwrite(text.data(), 1, text.size(), out_);
      return;
    }
    next_ = std::copy(text.begin(), text.end(), Room(text.size()));
  }
  void Char(char c) {
    *Room(1) = c;
    ++next_;
  }
  void Integer(int value) { Number(Room(kNumberRoom), value); }
  // A comma, then the value.
  void Figure(double value) {
    char* at = Room(kNumberRoom);
    *at++ = ',';
    Number(at, value, std::chars_format::general, 17);
  }
  void Event(int value) {
    char* at = Room(kNumberRoom);
    *at++ = ',';
    Number(at, value);
  }

 private:
  // A comma and any number: 17 digits, a sign, a point and an exponent.
  static constexpr std::size_t kNumberRoom = 32;

  // Where the next `size` characters go.
  char* Room(std::size_t size) {
    if (static_cast<std::size_t>(end_ - next_) < size) Flush();
    return next_;
  }
  template <typename... Format>
  void Number(char* at, Format... format) {
    next_ = std::to_chars(at, end_, format...).ptr;
  }
  void Flush() {
    std::fwrite(buffer_.data(), 1, static_cast<std::size_t>(next_ - buffer_.data()), out_);
    next_ = buffer_.data();
  }

  FILE* out_;
  std::vector<char> buffer_ = std::vector<char>(std::size_t{1} << 16);
  char* const end_ = buffer_.data() + buffer_.size();
  char* next_ = buffer_.data();
};

}  // namespace

RunResult CaptureRun(const std::string& name, const std::vector<int>& chosen) {
  RunResult run;
  run.name = name;
  run.years = model::Year;
  run.series.reserve(chosen.size());
  for (int s : chosen) run.series.push_back(*model::RealSeries[s].values);
  run.events = model::YearEvent;
  return run;
}

int FindSeries(const std::string& name) {
  for (int k = 0; k < model::kRealSeriesCount; ++k) {
    if (name == model::RealSeries[k].name) return k;
  }
  return -1;
}

const SeriesLabel& LabelOf(int series) { return kLabels[static_cast<std::size_t>(series)]; }

std::string SeriesNames() {
  std::string names;
  for (const model::SeriesInfo& s : model::RealSeries)
    names += (names.empty() ? "" : ", ") + std::string(s.name);
  return names;
}

void WriteWide(const std::vector<RunResult>& runs, const std::vector<int>& series, FILE* out) {
  CsvWriter csv(out);
  const bool named = runs.size() > 1;
  auto column = [&](const std::string& name, const RunResult& run) {
    csv.Char(',');
    csv.Text(Field(named ? name + " (" + run.name + ")" : name));
  };
  csv.Text("Year");
  for (int s : series)
    for (const RunResult& run : runs) column(model::RealSeries[s].name, run);
  for (const RunResult& run : runs) column("YearEvent", run);
  csv.Char('\n');
  for (int i = 0; i <= model::kLastIndex; ++i) {
    csv.Integer(runs.front().years[i]);
    for (std::size_t k = 0; k < series.size(); ++k)
      for (const RunResult& run : runs) csv.Figure(run.series[k][i]);
    for (const RunResult& run : runs) csv.Event(run.events[i]);
    csv.Char('\n');
  }
}

void WriteLong(const std::vector<RunResult>& runs, const std::vector<int>& series, FILE* out) {
  CsvWriter csv(out);
  csv.Text("run,Year");
  for (int s : series) {
    csv.Char(',');
    csv.Text(model::RealSeries[s].name);
  }
  csv.Text(",YearEvent\n");
  for (const RunResult& run : runs) {
    const std::string name = Field(run.name);
    for (int i = 0; i <= model::kLastIndex; ++i) {
      csv.Text(name);
      csv.Char(',');
      csv.Integer(run.years[i]);
      for (const model::Series& values : run.series) csv.Figure(values[i]);
      csv.Event(run.events[i]);
      csv.Char('\n');
    }
  }
}

Plot BuildPlot(const std::vector<RunResult>& runs, const std::vector<int>& series, Scale scale,
               const std::string& title, const std::vector<PlotMark>& reported_cases) {
  Plot plot;
  plot.scale = scale;
  std::string units;
  for (int s : series) {
    const std::string unit = LabelOf(s).unit;
    if (units.find(unit) == std::string::npos) units += (units.empty() ? "" : " and ") + unit;
  }
  plot.unit = units;
  if (!title.empty()) {
    plot.title = title;
  } else if (series.size() == 1) {
    plot.title = LabelOf(series.front()).label;
  } else {
    plot.title = "The projection, " + std::to_string(runs.front().years.front()) + " to " +
                 std::to_string(runs.front().years.back());
  }
  for (std::size_t k = 0; k < series.size(); ++k) {
    for (std::size_t r = 0; r < runs.size(); ++r) {
      PlotLine line;
      const std::string label = LabelOf(series[k]).label;
      line.label = runs.size() == 1     ? label
                   : series.size() == 1 ? runs[r].name
                                        : label + " (" + runs[r].name + ")";
      // Several series of several runs: colour tells the series apart only
      // together with the dash, which tells the run.
      line.dash = series.size() > 1 && runs.size() > 1 ? static_cast<int>(r % 3) : 0;
      line.years.assign(runs[r].years.begin(), runs[r].years.end());
      line.values.assign(runs[r].series[k].begin(), runs[r].series[k].end());
      plot.lines.push_back(std::move(line));
    }
  }
  const int new_cases = FindSeries("TotalNewCases");
  if (std::find(series.begin(), series.end(), new_cases) != series.end() &&
      !reported_cases.empty()) {
    plot.marks = reported_cases;
    plot.marks_label = "Reported new AIDS cases";
  }
  return plot;
}

}  // namespace project
