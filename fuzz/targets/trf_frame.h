// The frame of the fuzz targets that read traffic files: the bytes written to the scratch
// folder under a file name, and a host whose folder is that scratch folder, through which
// the engine opens files there.
#pragma once

#include <cstddef>
#include <cstdint>

#include "BASE_Utf.h"
#include "GLO_SmartPtr.h"
#include "MDB_TrfFile.h"
#include "MPL_HostPort.h"
#include "TLX_FuzzSupport.h"

namespace trf_frame_fuzz {

// The file's name in the scratch folder.
constexpr char const kInput[] = "FUZZ.TRF";

// A host for the scratch folder (kept while the engine reads through it).
inline glo::SmartPtr_t<MDB_user_hndl_type_struct> ScratchHost() {
  glo::SmartPtr_t<MDB_user_hndl_type_struct> host(new MDB_user_hndl_type_struct);
  host->folder = base::string::FromUtf8(tlx::fuzz::Scratch_t::Get().Path().string() + "/");
  return host;
}

// Empties the scratch folder, writes the bytes as the input file and opens it through the
// host into the initialised work area: the open's status.
inline unsigned OpenInput(uint8_t const* data, std::size_t size, MDB_user_hndl_type_struct* host, TRF_wa_type& wa) {
  auto& scratch = tlx::fuzz::Scratch_t::Get();
  scratch.Clear();
  tlx::fuzz::WriteFile(scratch / kInput, data, size);
  TRF_init_work_area(&wa);
  return TRF_open(&wa, kInput, host);
}

}  // namespace trf_frame_fuzz
