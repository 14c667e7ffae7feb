#pragma once

class CSecretServiceDaemon;

// The secret service of the test program's run, on its own session bus.
// Tests keep apart by the addresses they store under.
[[nodiscard]] CSecretServiceDaemon& TestSecretService();
