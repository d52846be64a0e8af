// Message codes that belong to the input tabs alone: the modification notices of the number and
// date fields, and the codes under which the Lender and Borrower texts are read and written.
#pragma once

#include <cstdint>

#include "codes/CommandCodes.h"

namespace amortiva::code {
#define AMORTIVA_INPUT_CODE(name) inline constexpr std::uint32_t name = fourCC(#name)
// Sent by a number field on every typed change; a date field's never leaves the field.
AMORTIVA_INPUT_CODE(NMme);
AMORTIVA_INPUT_CODE(DMme);
// Lender tab texts.
AMORTIVA_INPUT_CODE(LCom);
AMORTIVA_INPUT_CODE(LAdd);
AMORTIVA_INPUT_CODE(LCit);
AMORTIVA_INPUT_CODE(LSta);
AMORTIVA_INPUT_CODE(LZip);
AMORTIVA_INPUT_CODE(LPho);
AMORTIVA_INPUT_CODE(LFax);
AMORTIVA_INPUT_CODE(LBra);
AMORTIVA_INPUT_CODE(LNot);
// Borrower tab texts.
AMORTIVA_INPUT_CODE(BNam);
AMORTIVA_INPUT_CODE(BAdd);
AMORTIVA_INPUT_CODE(BCit);
AMORTIVA_INPUT_CODE(BSta);
AMORTIVA_INPUT_CODE(BZip);
AMORTIVA_INPUT_CODE(BPho);
AMORTIVA_INPUT_CODE(BFax);
AMORTIVA_INPUT_CODE(BAcc);
AMORTIVA_INPUT_CODE(BNot);
#undef AMORTIVA_INPUT_CODE
} // namespace amortiva::code
