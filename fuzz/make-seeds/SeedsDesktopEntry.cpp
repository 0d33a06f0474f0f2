// Seeds of the desktop entries of outside editors: the entries of the designer's and the
// desktop layer's tests (a plain editor, quoting, field codes, other groups and types).
#include "FUZZ_Seeds.h"

namespace tlx::fuzz {

Seeds_t DesktopEntrySeeds() {
  return {
      {"text-editor", BytesOf("[Desktop Entry]\nType=Application\nName=texteditor.desktop\nExec=/tmp/editor.sh %f\n"
                              "MimeType=text/plain;\n")},
      {"painter", BytesOf("[Desktop Entry]\nType=Application\nName=Paint\\sIt\nExec=paint --new-window %U\n"
                          "MimeType=image/png;image/jpeg;\n\n[Desktop Action New]\nExec=other\n")},
      {"quoted", BytesOf("[Desktop Entry]\nType=Application\nExec=\"/opt/My Editor/bin/edit\" \"quoted \\\\\"word\\\\\"\" "
                         "%i %c %k --x=%f 100%%\n")},
      {"link", BytesOf("[Desktop Entry]\nType=Link\nURL=file:///\nExec=x\n")},
      {"unclosed", BytesOf("[Desktop Entry]\nType=Application\nExec=edit \"unclosed\n")},
  };
}

}  // namespace tlx::fuzz
