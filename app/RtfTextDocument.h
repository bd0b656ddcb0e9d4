#pragma once
// Between the editor's QTextDocument and the toolkit-free RTF model: only what the description
// editor offers (alignment, bullets, tab stops, font family and size, bold, italic, underline,
// colour) crosses; anything else a document may hold (images, tables, frames) is left behind.
#include "Rtf.h"

class QTextDocument;

TRtfDocument RtfFromTextDocument(const QTextDocument& Document);
// Replaces the document's content; its undo history starts afresh.
void RtfToTextDocument(const TRtfDocument& Rtf, QTextDocument& Document);
