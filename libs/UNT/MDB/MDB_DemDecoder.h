// The elevation line decoder: one tile of an elevation layer is a small image of unsigned
// samples (0 to the tile's maximum value) coded line by line with a predictive,
// context-adaptive Golomb-Rice coder that has a run mode and an optional error bound
// ("near"). The run mode, run-length table, code limits, escape and counter reset are those
// of JPEG-LS; the regular mode is reduced to one context with planar prediction and no bias
// correction of the prediction. The coded bytes carry no markers and no bit stuffing.
//
// The decoder produces one line at a time into two alternating line buffers of width + 3
// samples (entry 0 the left border, entries 1 to width the line, the rest zero padding) and
// fetches its input through a reader callback in blocks, so a tile is never held whole.
#pragma once

#include <cstdint>

// Reads up to count bytes at *position into buffer and moves *position on: 0, or a failure
// code.
using utl_jls_reader_type = unsigned (*)(uint8_t* buffer, uint32_t count, uint32_t* position, void* source);

constexpr uint32_t kUtlJlsBlock = 508;

// The decoder state; the caller sets near, maxval, width, height, data_pos, reader, source
// and line = 0xFFFF for every new tile.
struct UTL_jls_expand_type {
  uint8_t bpp;                   // bits needed for maxval
  uint8_t behind[4];             // the 4 bytes before the current input block
  uint8_t inbuf[kUtlJlsBlock];   // the current input block
  uint8_t run_index;
  uint8_t limit_q;               // LIMIT - qbpp - 1: unary limit of the regular mode
  uint8_t ri_limit;              // unary limit of a run interruption
  uint8_t ri_j1;                 // J + 1 of the last run
  uint8_t n[4];                  // context counts N
  uint8_t qbpp;
  uint8_t run_j;                 // J[run_index]
  int8_t fill;                   // valid bits in word
  uint16_t a[4];                 // accumulated error magnitudes A
  int16_t bn[4];                 // B of the regular context, Nn of the run-interruption contexts
  int16_t inpos;                 // next byte of inbuf; kUtlJlsBlock when empty
  uint16_t near, maxval, width, height;
  uint16_t line;                 // lines decoded so far; 0xFFFF forces a restart
  uint16_t range;
  uint16_t run_m;                // 1 << run_j
  uint32_t word;                 // bit buffer, consumed from its most significant end
  uint32_t data_pos;             // file position of the tile's coded data
  uint32_t consumed;             // bytes fetched so far
  utl_jls_reader_type reader;
  void* source;
};

// Leading zero bits of a 7-bit value seen as a byte (8 for 0, 7 for 1, ..., 1 for 64 to
// 127), then the run-length table J of 32 entries.
extern uint8_t const utl_jls_zeros_tbl[128 + 32];

// Decodes up to line row: 0 with line row in *cur and the line before it in *prev (the
// pointers are swapped as the buffers change roles); 3 for a row at or beyond height; a
// reader or decoding failure otherwise.
unsigned UTL_jls_read_to_line(uint16_t** prev, uint16_t** cur, UTL_jls_expand_type* dec, uint16_t row);
// Restarts the tile and decodes line 0 into cur against a zero previous line.
unsigned UTL_jls_decode_first_line(uint16_t* prev, uint16_t* cur, UTL_jls_expand_type* dec);
// Decodes the next line into cur from prev: 0; 2 for an inconsistent run interruption, a run
// past the line or a code longer than its limit; a reader failure.
unsigned UTL_jls_decode_nxt_line(uint16_t const* prev, uint16_t* cur, UTL_jls_expand_type* dec);

// Derived parameters, contexts, bit buffer and run state.
void utl_jls_init_expand_vars(UTL_jls_expand_type* dec);
void utl_jls_init_bit_buffer(UTL_jls_expand_type* dec);
void utl_jls_init_byte_buffer(UTL_jls_expand_type* dec);
unsigned utl_jls_read_input_file(UTL_jls_expand_type* dec);
void utl_jls_initial_run_mode(UTL_jls_expand_type* dec);
// Decodes the length of a run of at most limit samples: 0 with *length and *to_end (the run
// reaches the end of the line); 2 for a run longer than the line; a reader failure.
unsigned utl_jls_process_run_mode(UTL_jls_expand_type* dec, uint32_t limit, uint32_t* length, uint8_t* to_end);
