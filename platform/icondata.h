// Window icons built into the program: the PNG bytes of each icon resource, by its number.
#pragma once

#include <cstddef>

struct EmbeddedIcon {
  int number;
  const unsigned char* bytes;
  std::size_t size;
};

extern const EmbeddedIcon kEmbeddedIcons[];
extern const int kEmbeddedIconCount;
