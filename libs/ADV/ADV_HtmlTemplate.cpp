// The HTML card of one search result; "{0}" to "{8}" are filled by HtmlSummary.
#include "ADV_Utilities.h"

namespace adv {

// Gives out the one shared text of the card. HtmlSummary fills a copy of it by position: the value
// at index n of its list replaces "{n}", so a placeholder added, dropped or renumbered here needs
// the same change there. The braces of the style rules are no placeholders, as no bare number
// stands between them.
std::wstring const& HtmlFindResultTemplate() {
  // Adjacent literals join into one string, built on the first call. The grey and the gold stars
  // are both 70 pixels wide and lie on top of each other, gold in front by its higher z-index;
  // "{0}" sets how much of the gold layer shows. A value of "50%" uncovers 35 pixels of it, two
  // and a half of the five stars.
  static std::wstring const html =
      L"<html><head><style type=\"text/css\">\n"
      L"body { margin:0; padding:0; font-size:11px; color:#787878 }\n"
      L".adventureResult { max-width:350px; max-height:140px; position:relative }\n"
      L"a.test { white-space: nowrap; width: 100%; overflow: hidden; text-overflow: ellipsis }\n"
      L"a:link { color:#505050 }\n"
      L"a:visited { color:#505050 }\n"
      L"img.thumbnail { max-width: 100% }\n"
      L"#stats { clear: both; position:relative; font-size:10px; color:#505050; margin-top:5px; width: 100%; "
      L"white-space: normal; -webkit-column-count: 2 }\n"
      L"#singlecolumn { -webkit-column-break-before:always }\n"
      L".floatImageLeft { float: left; width: 100px }\n"
      L".floatDescriptionLeft { float: left; width:250px }\n"
      L".header { font-size:11px; width: 100% }\n"
      L"#ratingcount { color:#505050; float: left; width: 30%; margin-top:2px }\n"
      L"#ellipsisSingleLine { overflow:hidden; text-overflow:ellipsis; white-space:nowrap; text-align:right; "
      L"float: left; width: 45%; margin-top:2px }\n"
      L".rating { position: relative; float: left; height: 20px; width: 70px }\n"
      L".rating .back { position: absolute; background: transparent url(GrayStars.tiff) top left no-repeat; "
      L"background-size: 70px 15px; top: 0px; left: 0px; width: 100%; height: 15px; z-index: 101 }\n"
      L".rating .fill { position: absolute; background: transparent url(GoldStars.tiff) top left no-repeat; "
      L"background-size: 70px 15px; top: 0px; left: 0px; height: 15px; z-index: 102 }\n"
      L".main { clear: left }\n"
      L"</style></head>\n"
      L"<body>\n"
      L"<div class=\"adventureResult\">\n"
      L"<div class=\"header\"><div class=\"rating\"><div class=\"back\"></div>"
      L"<div class=\"fill\" style=\"width: {0};\"></div></div>"
      L"<div id=\"ratingcount\"> {1} </div><div id=\"ellipsisSingleLine\"> {2} </div></div>\n"
      L"<div class=\"main\"><div class=\"floatImageLeft\"><img class=\"thumbnail\" src=\"{3}\" name=\"thumb\"/></div>"
      L"<div class=\"floatImageRight\" id=\"ellipsisMultiLine\"><p style=\"overflow: hidden; text-overflow: ellipsis; "
      L"display: -webkit-box; -webkit-line-clamp: 7; -webkit-box-orient: vertical; padding-left: 10px; "
      L"margin-top: 0px\">{4}</p></div></div>\n"
      L"<div id=\"stats\"><div id=\"singlecolumn\">{5}</div><div id=\"singlecolumn\">{6}</div></div>\n"
      L"<br/>\n"
      L"<a href=\"{7}\">{8}</a>\n"
      L"</div>\n"
      L"</body></html>\n";
  // The reference stays valid for the rest of the run, as the string is static.
  return html;
}

}  // namespace adv
