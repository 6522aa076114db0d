#pragma once

// Before the user's own quit (the tray's Exit): pin changes the disk has not
// taken yet (a full or read-only disk) are said, with the choice to wait for
// the disk, to save the pins' pictures to another folder, or to quit anyway.
// While the box is open the store keeps trying; once everything is written
// the box closes by itself and the quit goes on. Roads nobody may watch
// (signals, scripts, the updater) do not ask.

#include <functional>

class ZorUnsavedPinsAtQuit
{
public:
    enum class Answer { NothingUnsaved, Written, Wait, SavedElsewhere, QuitAnyway };

    struct Ports
    {
        std::function<int()> unsaved;
        std::function<bool()> saveElsewhere; // false: no folder was chosen
    };

    static constexpr int kCheckIntervalMs = 250;

    // Asks when changes are unsaved; whether the quit goes on follows.
    static Answer ask(const Ports &ports);
    static bool quitGoesOn(Answer answer) { return answer != Answer::Wait; }
};
