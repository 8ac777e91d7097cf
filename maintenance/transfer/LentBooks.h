#pragma once
// What "lent" means for a book, kept in step with the loans after an import: a book is lent
// exactly when an open loan points at it ("Pujceno" "True", "Vlastnosti" "Půjčená"); any other
// is not ("Pujceno" "False", and a "Půjčená" state is cleared while "Vyřazená" stays). A book
// import and a loans import both end with this, whichever of the two tables came last.

namespace transfer {

// Sets every book of Knihy.DB by the open loans of Výpůjčky.db, in one rewrite inside the
// caller's transaction (its own when none runs). Answers how many books were written.
int MatchBooksToOpenLoans();

} // namespace transfer
