// The period's pace: what each kind of the program's work cost on the PC a display adapter came
// with, one table of constants per preset. The machine charges these as emulated time, so that
// computing, sorting, painting and a two-colour blink take as long as they took on that PC.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "screen/adapters.hpp"

namespace screen {

enum class Pace : uint8_t { Instant, Xt, At, Pc386, Pc486, Automatic };

// The kinds of work that cost time. The screen services charge their own; native code that
// stands for period work (float arithmetic, sort comparisons, the animation loop) charges it
// through ChargeWork (services.hpp).
enum class Work : uint8_t {
  FloatOp,        // a single-precision add or multiply with its load and store
  SineCosine,     // one sin or cos
  Comparison,     // one sort-key comparison, with the array indexing that finds both keys
  Exchange,       // one exchange of two sort positions
  TextCell,       // one character written on the text screen
  NumberFormat,   // one number formatted through a picture
  CursorMove,     // one cursor placement
  WorldToPixel,   // one world coordinate scaled to a pixel (or back)
  GraphicsCall,   // one line, pixel or fill statement, before its pixels
  LinePixel,      // one pixel of a line
  FillPixel,      // one pixel of a fill span
  PixelRead,      // one pixel read back, with its call
  PaletteEntry,   // one palette register written
  ColourSet,      // one colour-set register written
  AnimationPass,  // one pass of the animation loop: mouse call, key test, loop overhead
};
inline constexpr std::size_t kWorkKinds = 15;

// Microseconds per unit of each kind of work, in the order of Work.
using CostTable = std::array<double, kWorkKinds>;

struct PaceInfo {
  Pace pace;
  std::string_view name;     // as typed: "xt"
  std::string_view machine;  // what it stands for, for --help and the manual
  CostTable microseconds;
};

// The figures each constant comes from, per column:
//   xt:  an 8088 at 4.77 MHz with an 8087 at the same clock, CGA on the 8-bit bus. 8087 clocks
//        (Intel datasheet): FADD 70-100, FMUL 90-145, FLD m32 38-56, FST m32 84-90, FPTAN
//        30-540, FDIV 193-203; no FSIN, so sin or cos is FPTAN with a divide and a few adds. An
//        8088 MUL takes 118-133 clocks, OUT DX,AL 12 (8 bus cycles of 1 us per ISA I/O write
//        besides); it moves about 160-240 KB/s into CGA memory (about 5 us per byte).
//   at:  an 80286 at 12 MHz with an 80287 clocked at 2/3 of it (8 MHz), EGA on the 16-bit bus.
//        The 287 takes the 8087's clock counts; 286 MUL 21, OUT 3 clocks; an EGA display access
//        costs about 3.2 us.
//   386: a 386DX at 33 MHz with a 387, VGA on the ISA bus (about 8 MHz). 387 clocks: FADD 23-34,
//        FMUL 29-57, FLD m32 20, FST m32 44, FSIN 122-771, FCOS 123-772; OUT 11 clocks; compiled
//        code on a 16 MHz 386 with a 387 took about 13 us an add, 14 us a multiply and 125 us a
//        sin or cos, so about half of that at 33 MHz; VGA pixels about 1.4 times as fast as on a
//        PS/2 Model 60.
//   486: a 486DX2 at 66 MHz, VGA on a local bus. 486 clocks: FADD 8-20, FMUL 11-16, FLD m32 3,
//        FST m32 7, FSIN/FCOS 257-354; OUT 16 clocks; VGA pixels about 2.7 times as fast as on a
//        PS/2 Model 60.
// clang-format off
inline constexpr std::array<PaceInfo, 5> kPaces{{
    {Pace::Instant, "instant", "no emulated time for the program's work (the run as it is fastest)",
     {}},
    {Pace::Xt, "xt", "an 8088 at 4.77 MHz with an 8087 (a PC/XT with CGA)",
     {85,     // FLD 50 + FMUL 130 + FSTP 100 clocks and the 8088's operand fetch: ~400 clocks
      450,    // FPTAN ~450 + FDIV ~200 + adds, loads and stores: ~2,100 clocks
      63,     // FLD + FCOMP + FSTSW ~150 clocks, two record indexings with MUL ~150: ~300 clocks
      42,     // two loads and two stores of indexed words with their bounds checks: ~200 clocks
      100,    // a character and its attribute through the runtime into CGA memory: ~480 clocks
      500,    // three DIVs of 144-162 clocks and the picture's scan: ~2,400 clocks
      60,     // the BIOS cursor call: four OUTs to the CRT controller, ~290 clocks
      255,    // FSUB, FMUL, FDIV, FRNDINT with loads and stores: ~1,200 clocks
      300,    // the runtime's statement entry, argument checks and clipping: ~1,400 clocks
      15,     // a line step and a read-modify-write of a CGA byte at ~5 us per access
      18,     // a span pixel: the border scan's read and the write at 4 pixels a CGA byte
      30,     // the POINT call's address computation and a CGA read
      100,    // the BIOS palette call: OUT 3C0h twice and the retrace status read, ~480 clocks
      60,     // the BIOS colour-set call: one OUT 3D9h, ~290 clocks
      1000}},  // the mouse driver's INT 33h, INKEY$ and the loop: ~4,800 clocks
    {Pace::At, "at", "an 80286 at 12 MHz with an 80287 (a PC/AT with EGA)",
     {50,     // the 8087's ~300 clocks at 8 MHz and the 287's I/O-port operand transfer
      280,    // the 8087's ~2,100 clocks at 8 MHz and the 286's share
      21,     // ~250 clocks at 12 MHz (MUL 21 clocks)
      12,     // ~140 clocks at 12 MHz
      25,     // ~300 clocks at 12 MHz with one EGA text access (about 3.2 us)
      120,    // DIV 22 clocks; the runtime's formatting ~1,400 clocks at 12 MHz
      15,     // four OUTs (3 clocks and an ISA I/O write each) and the BIOS entry
      150,    // the 287's ~1,000 clocks at 8 MHz and the 286's indexing
      60,     // ~720 clocks at 12 MHz
      6,      // an EGA latch read and a write at about 3.2 us per access, the bit mask set once
      3.6,    // the border scan reads 8 pixels an access; the write and the scan's loop per pixel
      15,     // the call at 12 MHz and a read of each of the four planes
      30,     // two ISA I/O writes and the retrace status read through the BIOS
      15,     // one OUT through the BIOS
      300}},  // INT 33h, INKEY$ and the loop at 12 MHz: ~3,600 clocks
    {Pace::Pc386, "386", "a 386DX at 33 MHz with a 387, VGA on the ISA bus",
     {6,      // FLD 20 + FMUL ~40 + FSTP 44 clocks and the code around them: ~200 clocks
      60,     // FSIN or FCOS 122-771 and the runtime's range reduction: ~2,000 clocks
      3.3,    // ~110 clocks at 33 MHz
      1.2,    // ~40 clocks at 33 MHz
      8,      // ~130 clocks and a 16-bit ISA write to text memory (~1 us a bus cycle, waits)
      40,     // the formatting's ~1,300 clocks at 33 MHz
      5,      // four OUTs of 11 clocks, each an ISA I/O write of about 1 us
      18,     // ~600 clocks at 33 MHz
      15,     // ~500 clocks at 33 MHz
      2.5,    // the VGA latch read and write over ISA, ~1.4 times a PS/2 Model 60's pixel rate
      1.2,    // a span pixel over ISA, the border scan reading 8 pixels an access
      6,      // the call and four plane reads over ISA
      12,     // OUT 3C8h and three OUT 3C9h, each an ISA I/O write of about 1 us, and the call
      5,      // one OUT and the BIOS call
      80}},   // INT 33h, INKEY$ and the loop: ~2,600 clocks
    {Pace::Pc486, "486", "a 486DX2 at 66 MHz, VGA on a local bus",
     {0.7,    // FLD 3 + FMUL 11 + FSTP 7 clocks and the code around them: ~45 clocks at 66 MHz
      10,     // FSIN or FCOS 257-354 and the range reduction: ~660 clocks
      0.3,    // ~20 clocks
      0.23,   // ~15 clocks
      2,      // ~60 clocks and a local-bus write to text memory
      10,     // the formatting's ~660 clocks
      1.5,    // four OUTs of 16 clocks; the VGA's I/O on the local bus needs no ISA cycles
      2.1,    // ~140 clocks
      3,      // ~200 clocks
      0.6,    // VGA pixels about 2.7 times a PS/2 Model 60's pixel rate
      0.25,   // a span pixel over the local bus
      1.5,    // the call and four plane reads over the local bus
      4,      // four OUTs of 16 clocks (local-bus I/O) and the call
      2,      // one OUT and the BIOS call
      20}},   // INT 33h, INKEY$ and the loop: ~1,300 clocks
}};
// clang-format on

inline constexpr std::array<std::string_view, 6> kPaceNames{"auto", "instant", "xt",
                                                            "at",   "386",     "486"};

// The preset a pace names for `adapter`: auto gives the PC the adapter was typically sold with
// (mda, hercules, cga: xt; ega, ega64, egamono: at; mcga, vga: 386); any other is itself.
Pace PaceFor(Pace pace, Adapter adapter);
// The preset's table (Automatic has none of its own: resolve it with PaceFor first).
const PaceInfo& InfoOf(Pace pace);
// The pace a name stands for (lower case, as kPaceNames spells them).
std::optional<Pace> PaceNamed(std::string_view name);
// The name of a pace as kPaceNames spells it.
std::string_view NameOf(Pace pace);

}  // namespace screen
