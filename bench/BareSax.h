#pragma once
// Bare libxml2 for the side-by-side benchmarks: a SAX2 handler whose element
// and text callbacks do nothing.

#include <cstring>

#include <libxml/parser.h>

namespace bench {

inline void noStart(void*, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**, int, int,
                    const xmlChar**) {}
inline void noEnd(void*, const xmlChar*, const xmlChar*, const xmlChar*) {}
inline void noCharacters(void*, const xmlChar*, int) {}

inline xmlSAXHandler emptySaxHandler() {
    xmlSAXHandler sax;
    std::memset(&sax, 0, sizeof(sax));
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = noStart;
    sax.endElementNs = noEnd;
    sax.characters = noCharacters;
    return sax;
}

}  // namespace bench
