#pragma once

// Which option object each tool puts on the actions bar.

// Points every tool's create-actions entry at its option class; tools
// without one keep an empty entry and show no option layer.
void fillEditActionsCreators();
