#pragma once

/// Registers the window's pictures (":/velmora/..."). The resource file is
/// linked from a static library, which the linker would otherwise drop as
/// unused; calling this more than once is harmless.
void InitVelmoraResources();
