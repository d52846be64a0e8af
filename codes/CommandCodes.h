// The four-character command codes that travel in messages between menus, controls, views and
// windows. The first two characters group them: 'MF..' file menu, 'CO..' compounding,
// 'PA..' payment frequency, 'SU..' unknown value, 'UP..' updates to the Loan tab, and so on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace amortiva {

constexpr std::uint32_t fourCC(const char (&s)[5]) {
    return std::uint32_t(std::uint8_t(s[0])) << 24 | std::uint32_t(std::uint8_t(s[1])) << 16 |
           std::uint32_t(std::uint8_t(s[2])) << 8 | std::uint32_t(std::uint8_t(s[3]));
}

// The code of a four-character text ("LCom"), and the text of a code; 0 for a text of another
// length.
constexpr std::uint32_t fourCC(std::string_view s) {
    if (s.size() != 4)
        return 0;
    return std::uint32_t(std::uint8_t(s[0])) << 24 | std::uint32_t(std::uint8_t(s[1])) << 16 |
           std::uint32_t(std::uint8_t(s[2])) << 8 | std::uint32_t(std::uint8_t(s[3]));
}
inline std::string codeText(std::uint32_t c) {
    return {char(c >> 24), char(c >> 16 & 0xFF), char(c >> 8 & 0xFF), char(c & 0xFF)};
}

namespace code {
#define AMORTIVA_CODE(name) inline constexpr std::uint32_t name = fourCC(#name)
// Loan tab entries.
AMORTIVA_CODE(LBen);
AMORTIVA_CODE(ARen);
AMORTIVA_CODE(PPen);
AMORTIVA_CODE(NPen);
AMORTIVA_CODE(POen);
AMORTIVA_CODE(EBen);
AMORTIVA_CODE(LSen);
AMORTIVA_CODE(PSen);
AMORTIVA_CODE(PIen);
AMORTIVA_CODE(OCen);
// The Loan tab's check of a disclosed annual percentage rate; no entry of the document.
AMORTIVA_CODE(CKap);
AMORTIVA_CODE(LCbt);
// The Loan tab's "Rounding…" button.
AMORTIVA_CODE(LRnd);
// Updates of the solved value, to the Loan tab.
AMORTIVA_CODE(UPba);
AMORTIVA_CODE(UPar);
AMORTIVA_CODE(UPtp);
AMORTIVA_CODE(UPpm);
AMORTIVA_CODE(UPfv);
// File menu.
AMORTIVA_CODE(MFnw);
AMORTIVA_CODE(MFop);
AMORTIVA_CODE(MFcl);
AMORTIVA_CODE(MFsv);
AMORTIVA_CODE(MFsa);
AMORTIVA_CODE(MFec);
AMORTIVA_CODE(MFet);
AMORTIVA_CODE(MFxl); // File > Export as Workbook
AMORTIVA_CODE(MFps);
AMORTIVA_CODE(MFpr);
AMORTIVA_CODE(MFab);
// Edit menu.
AMORTIVA_CODE(UNDO);
AMORTIVA_CODE(REDO);
AMORTIVA_CODE(CCUT);
AMORTIVA_CODE(COPY);
AMORTIVA_CODE(PSTE);
AMORTIVA_CODE(SALL);
AMORTIVA_CODE(MEpr);
// Compute menu.
AMORTIVA_CODE(MCau);
AMORTIVA_CODE(MCta);
AMORTIVA_CODE(MCca);
AMORTIVA_CODE(MCcn); // cancels the calculation under way
AMORTIVA_CODE(SMac);
AMORTIVA_CODE(SMsi);
AMORTIVA_CODE(SM78);
AMORTIVA_CODE(SUpa);
AMORTIVA_CODE(SUar);
AMORTIVA_CODE(SUpp);
AMORTIVA_CODE(SUla);
AMORTIVA_CODE(SUeb);
AMORTIVA_CODE(COan);
AMORTIVA_CODE(COse);
AMORTIVA_CODE(COfm);
AMORTIVA_CODE(COqu);
AMORTIVA_CODE(CObm);
AMORTIVA_CODE(COmo);
AMORTIVA_CODE(COfo);
AMORTIVA_CODE(COha);
AMORTIVA_CODE(CObw);
AMORTIVA_CODE(COwe);
AMORTIVA_CODE(COda);
AMORTIVA_CODE(COco);
AMORTIVA_CODE(PAan);
AMORTIVA_CODE(PAse);
AMORTIVA_CODE(PAfm);
AMORTIVA_CODE(PAqu);
AMORTIVA_CODE(PAbm);
AMORTIVA_CODE(PAmo);
AMORTIVA_CODE(PAfo);
AMORTIVA_CODE(PAha);
AMORTIVA_CODE(PAbw);
AMORTIVA_CODE(PAwe);
AMORTIVA_CODE(PAda);
AMORTIVA_CODE(D360);
AMORTIVA_CODE(D364);
AMORTIVA_CODE(D365);
AMORTIVA_CODE(D366);
// Window menu.
AMORTIVA_CODE(MWca);
AMORTIVA_CODE(MWti);
AMORTIVA_CODE(MWch); // "Chart": the chart view or the schedule table
AMORTIVA_CODE(MWan); // "Analysis": the analysis view or the schedule table
AMORTIVA_CODE(STea);
AMORTIVA_CODE(STes);
AMORTIVA_CODE(STca);
AMORTIVA_CODE(STcs);
AMORTIVA_CODE(STia);
AMORTIVA_CODE(STis);
// Help menu.
AMORTIVA_CODE(MHto);
// Notices.
AMORTIVA_CODE(LOmo);
AMORTIVA_CODE(EFup);
AMORTIVA_CODE(OLco);
// Status box.
AMORTIVA_CODE(SBme);
AMORTIVA_CODE(SBco);
AMORTIVA_CODE(SBpa);
AMORTIVA_CODE(SBba);
// Schedule column toggles.
AMORTIVA_CODE(ASpn);
AMORTIVA_CODE(ASda);
AMORTIVA_CODE(ASbb);
AMORTIVA_CODE(ASpp);
AMORTIVA_CODE(AScp);
AMORTIVA_CODE(ASai);
AMORTIVA_CODE(ASip);
AMORTIVA_CODE(ASci);
AMORTIVA_CODE(ASpr);
AMORTIVA_CODE(AScu);
AMORTIVA_CODE(ASid);
AMORTIVA_CODE(ASpd);
AMORTIVA_CODE(ASeb);
// Payment and Analysis tab controls.
AMORTIVA_CODE(PSio);
AMORTIVA_CODE(PSef);
AMORTIVA_CODE(PSas);
AMORTIVA_CODE(PSfp);
AMORTIVA_CODE(PSre);
AMORTIVA_CODE(PSps);
AMORTIVA_CODE(PSsp);
AMORTIVA_CODE(AMep);
AMORTIVA_CODE(AMdc);
AMORTIVA_CODE(AMlc);
AMORTIVA_CODE(AMre);
// The Analysis tab's "None" model, its extra payments' effect (shorter term, lower payment) and
// its refinancing costs (paid in cash, financed).
AMORTIVA_CODE(AMno);
AMORTIVA_CODE(AEst);
AMORTIVA_CODE(AElp);
AMORTIVA_CODE(AEca);
AMORTIVA_CODE(AEfi);
// The Analysis tab's debts or its documents to compare with changed.
AMORTIVA_CODE(ADch);
// The Interest tab's "Fixed" and "Adjustable"; an entry of the Payment tab, of the Interest tab
// and of the Analysis tab's rate index (each with "source" = the field).
AMORTIVA_CODE(IPfx);
AMORTIVA_CODE(IPad);
AMORTIVA_CODE(PTen);
AMORTIVA_CODE(ITen);
AMORTIVA_CODE(ATen);
#undef AMORTIVA_CODE

// Standard platform codes.
inline constexpr std::uint32_t SAVE = fourCC("SAVE"); // save request from a save panel
inline constexpr std::uint32_t Cancel = fourCC("_CNC");
inline constexpr std::uint32_t QuitRequested = fourCC("_QRQ");
inline constexpr std::uint32_t AboutRequested = fourCC("_ABR");
inline constexpr std::uint32_t RefsReceived = fourCC("RREF");
inline constexpr std::uint32_t Zoom = fourCC("_WZM");
inline constexpr std::uint32_t MimeType = fourCC("MIME");
} // namespace code

} // namespace amortiva
