#pragma once

// Prepares the process for the embedded web engine; call it before the
// QApplication is created (the engine reads these once, at its start).
// Variables the user already set are left as they are:
// - as root, the engine's sandbox refuses to start, so it is switched off
//   (QTWEBENGINE_DISABLE_SANDBOX=1); for other users it stays on;
// - the engine draws without the GPU (QTWEBENGINE_CHROMIUM_FLAGS), so a
//   machine without a usable GPU or display shows pages instead of failing;
// - the OpenGL contexts are shared, as the engine's widgets require.
void PrepareWebEngineEnvironment();
