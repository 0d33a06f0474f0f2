// Seeds of the designer's list of default applications: the lists its tests read and
// rewrite (other groups, several default groups, comments, blank lines, spaces).
#include "FUZZ_Seeds.h"

namespace tlx::fuzz {

Seeds_t DialwrightMimeAppsSeeds() {
  return {
      {"empty", BytesOf("")},
      {"added-and-default",
       BytesOf("[Added Associations]\napplication/x-dialwright-gauge=added.desktop;\n[Default Applications]\n"
               "application/x-dialwright-gauge = first.desktop;second.desktop;\n")},
      {"kept-lines",
       BytesOf("# mine\n[Added Associations]\ntext/plain=editor.desktop;\n\n[Default Applications]\n"
               "application/x-dialwright-gauge=other.desktop;com.talvex.dialwright.desktop;\n"
               "image/png=viewer.desktop;\n")},
      {"two-default-groups",
       BytesOf("[Default Applications]\nimage/png=viewer.desktop;\n[Other]\napplication/x-dialwright-gauge=kept.desktop;\n"
               "[Default Applications]\napplication/x-dialwright-gauge=second.desktop;\n")},
  };
}

}  // namespace tlx::fuzz
