// A start of the editor as far as the one-editor guard goes, for the single-instance test: it
// hands its paths to a running editor, or refuses, or becomes the editor and listens for
// the paths of later starts for a while. Each outcome and each path received is a line of
// the output file.
//
// usage: cw_single_instance_probe OUTPUT DATA_FOLDER SECONDS NAME|- [PATH...]
//        (NAME "-": the editor's default socket name)
#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BASE_FileNameText.h"
#include "BASE_Utf.h"
#include "CW_SingleInstance.h"

namespace cw_single_instance_probe {

void Append(const std::string& file, const std::string& line) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const std::string text = line + "\n";
  if (::write(fd, text.data(), text.size()) < 0) std::perror("write");
  ::close(fd);
}

}  // namespace cw_single_instance_probe

int main(int argc, char** argv) {
  namespace here = cw_single_instance_probe;
  if (argc < 5) {
    std::fprintf(stderr, "usage: cw_single_instance_probe OUTPUT DATA_FOLDER SECONDS NAME|- [PATH...]\n");
    return 2;
  }
  const std::string output = argv[1];
  const std::string data = argv[2];
  const int seconds = std::atoi(argv[3]);
  const std::string name = std::string(argv[4]) == "-" ? cw::SingleInstance::DefaultServerName() : argv[4];
  std::vector<std::wstring> paths;
  for (int i = 5; i < argc; ++i) paths.push_back(base::string::FromUtf8Lossless(argv[i]));

  QCoreApplication application(argc, argv);
  cw::SingleInstance instance(name);
  switch (instance.begin(paths, data)) {
    case cw::SingleInstance::Start_t::kHandedOver:
      here::Append(output, "handed over");
      return 0;
    case cw::SingleInstance::Start_t::kRefused:
      here::Append(output, "refused");
      return 3;
    case cw::SingleInstance::Start_t::kFirst:
      break;
  }
  const bool listening = instance.listen([&output](const std::vector<std::wstring>& received) {
    for (const std::wstring& path : received) here::Append(output, "received " + base::string::ToUtf8(path));
  });
  here::Append(output, listening ? "editor listening" : "editor not listening");
  QTimer::singleShot(seconds * 1000, &application, &QCoreApplication::quit);
  return application.exec();
}
