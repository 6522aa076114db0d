#pragma once

// Libraries of the program that a capture's features load on first use: a
// feature asks here before its first call into one, and without it the
// feature does without or does not start.

// The element finder: a capture without it snaps to nothing. False, with
// the user told once, when it cannot be loaded.
bool ZorElementFinderLoaded();

// Formula recognition: false, with the user told, when it cannot be loaded.
bool ZorFormulaRecLoaded();
