#pragma once

// Two roads of the translation window measured against stand-in services
// on 127.0.0.1: an image translated (the service's reply to the painted
// result) and a text spoken (a click on Speak to the first sound on the
// session's null sink, and the silence between the chunks). Each returns
// 0 when its targets are met.

int imageResultRun(int rounds);
int speechRun(int rounds);
