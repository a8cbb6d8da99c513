#pragma once

// The data-entry dialog's text table, the system-type badges and the placeholder picture.

// Makes them (and the program's shared resources) available; safe to call any number of times.
void InitShellEntryResources();
