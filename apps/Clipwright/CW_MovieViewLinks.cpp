/*
 * Holds one process-wide pair of non-owning page pointers, replaced as a whole, so a caller
 * changing one must pass the other along.
 */
#include "CW_MovieViewLinks.h"

namespace cw {

ClipInsertionIntf_t::~ClipInsertionIntf_t() = default;
PanelAreaIntf_t::~PanelAreaIntf_t() = default;

namespace cw_movie_view_links {
MovieViewLinks_t gLinks;
}  // namespace cw_movie_view_links

const MovieViewLinks_t& MovieViewLinks() { return cw_movie_view_links::gLinks; }
void SetMovieViewLinks(const MovieViewLinks_t& links) { cw_movie_view_links::gLinks = links; }

}  // namespace cw
