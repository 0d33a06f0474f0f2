#include "AK_Workspace.h"

#include <QFile>
#include <QString>

#include "FND_RunLoop.h"

namespace ak {

void RecycleFiles(const std::vector<std::wstring>& paths,
                  std::function<void(const std::optional<std::wstring>& error)> completion) {
  std::wstring failures;
  for (const std::wstring& path : paths) {
    QFile file(QString::fromStdWString(path));
    if (file.moveToTrash()) continue;
    if (!failures.empty()) failures += L"\n";
    failures += L"\"" + path + L"\": " + file.errorString().toStdWString();
  }
  if (!completion) return;
  std::optional<std::wstring> error;
  if (!failures.empty()) error = failures;
  fnd::RunLoop_t::Main().Post([completion = std::move(completion), error] { completion(error); });
}

}  // namespace ak
