// Writes the distributed settings file: scenario 1 with the alternative
// defaults and the other nine with the standard ones, the standard
// reported cases, the built-in decade populations in the editable table,
// the results opening at 1993 and the reader in yellow on blue.
#include <cstdio>
#include <string_view>

#include "model/model_data.h"
#include "settings/settings.h"
#include "tools/data_file.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
    return 2;
  }
  settings::SettingsBlock.fill(0);
  for (int16_t scenario = 0; scenario < model::kScenarioCount; ++scenario) {
    model::SetScenarioDefaults(scenario == 1 ? 1 : 0, scenario);
  }
  model::FillReportedCases();
  for (int16_t decade = model::kFirstDecade; decade <= model::kLastDecade; ++decade) {
    model::SetEditableDecadePopulation(decade,
                                       model::DecadePopulation[decade - model::kFirstDecade]);
  }
  settings::SetDefaultResultYear(1993);
  settings::SetReaderColour(0x1E);

  const std::string_view bytes(reinterpret_cast<const char*>(settings::SettingsBlock.data()),
                               settings::SettingsBlock.size());
  if (!tools::WriteDataFile(argv[1], bytes)) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
