// The letters, labels and CSV procedures, and the functions that put them
// into the program's registry.
#pragma once

namespace qv {

// Collected by registerQVale4(); calls the two families' own below.
void registerLetters();

// Letter templates, label layouts and types, name badges, mailing labels,
// letter runs.
void registerTemplatesAndLabels();
// The CSV exports, their field selection, the viewer and description pages.
void registerCsvExports();
// The mailing list after a letter run and the blank application forms.
void registerLetterLists();

}  // namespace qv
