#pragma once
// Where the build put the PDF engine module (reading/PdfEngine.h).

namespace tovimar::reading {

const char* pdfEngineFolder();

}  // namespace tovimar::reading
