// The readers' text as a Qt text document, the form the text view shows.
#pragma once

#include "platform/RichText.h"

#include <string>

class QTextDocument;

namespace vcl {

// Writes the text into an empty Qt text document, without markup in between, so the document costs a small multiple of
// the file it came from. Text without an explicit size takes the document's default font. Paragraphs have no spacing,
// so short ones share a block, separated by line separators: they look the same, and a text view pays for every block,
// which matters for a file of nothing but line ends.
void WriteTextDocument(const RichDocument& document, QTextDocument& target);

// ReadRichTextFile straight into an empty Qt text document. On false the document holds a part of the text at most.
bool LoadTextDocument(const std::string& path, QTextDocument& target);

}  // namespace vcl
