#include "platform/terminal/cp437.h"

#include <array>

namespace platform::terminal {

namespace {

// DEC special graphics for the bytes that have one; everything else 0.
constexpr std::array<char, 256> MakeAcs() {
  std::array<char, 256> acs{};
  const char* box = "xuuukkuxkjjjkmvwtqnttmlvwtqnvvwwmmllnnjl";  // B3..DA
  for (int i = 0; box[i] != 0; ++i) acs[0xB3 + i] = box[i];
  acs[0xB0] = 'a';
  acs[0xB1] = 'a';
  acs[0xB2] = 'a';
  acs[0xDB] = '0';
  acs[0x04] = '`';
  acs[0x07] = '~';
  acs[0xF9] = '~';
  acs[0xFA] = '~';
  acs[0xF8] = 'f';
  acs[0xF1] = 'g';
  acs[0xF3] = 'y';
  acs[0xF2] = 'z';
  acs[0xE3] = '{';
  acs[0x9C] = '}';
  acs[0x18] = '-';
  acs[0x1E] = '-';
  acs[0x19] = '.';
  acs[0x1F] = '.';
  acs[0x1A] = '+';
  acs[0x10] = '+';
  acs[0x1B] = ',';
  acs[0x11] = ',';
  return acs;
}
constexpr std::array<char, 256> kAcs = MakeAcs();

// Plain stand-ins for 00-1F and 7F-FF; 20-7E are themselves.
constexpr char kLowAscii[] = " oo****oooooodd*><|!PS-|^v><L-^v";
constexpr char kHighAscii[] =
    "^"
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--24!<>"
    "###|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#####"
    "aBGpSsutFOOd8oen"
    "=+><()/~o..vn2# ";
static_assert(sizeof(kLowAscii) == 32 + 1 && sizeof(kHighAscii) == 129 + 1);

}  // namespace

char Cp437ToAcs(uint8_t byte) { return kAcs[byte]; }

char Cp437ToAscii(uint8_t byte) {
  if (byte < 0x20) return kLowAscii[byte];
  if (byte < 0x7F) return static_cast<char>(byte);
  return kHighAscii[byte - 0x7F];
}

}  // namespace platform::terminal
