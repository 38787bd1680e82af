// Placeholder until the first GUI-side foundation file lands.
