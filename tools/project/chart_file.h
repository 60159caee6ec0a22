// A chart file written beside its final name and renamed into place only
// when it is whole, so that a failed write (a full disk) or a kill never
// destroys the chart that was there. Where the file system allows it the
// new file has no name until it is complete; elsewhere a named temporary
// is used and removed when the write fails or a signal ends the tool. Only
// a SIGKILL between naming a whole chart and moving it can leave such a
// name; the next chart written to the same name clears it.
//
// A link at the chart's name is replaced by the new chart; what it pointed
// to is left as it was.
#pragma once

#include <cstdio>
#include <string>

namespace project {

class ChartFile {
 public:
  ChartFile() = default;
  ChartFile(const ChartFile&) = delete;
  ChartFile& operator=(const ChartFile&) = delete;
  // Discards the file when Commit has not put it in place.
  ~ChartFile();

  // Starts the file that is to become path. False with error set
  // ("cannot write PATH: REASON").
  bool Open(const std::string& path, std::string& error);
  // The stream to write the chart to.
  FILE* Stream() const { return stream_; }
  // Records why a write failed (errno), for Commit's message.
  void Failed(int error) {
    if (error_ == 0) error_ = error;
  }
  // Completes the file and renames it into place. False with error set,
  // the old file untouched.
  bool Commit(std::string& error);

 private:
  void Discard();

  std::string path_;
  int dir_ = -1;
  FILE* stream_ = nullptr;
  std::string temp_name_;  // empty while the file has no name
  bool unnamed_ = false;
  int error_ = 0;
};

}  // namespace project
