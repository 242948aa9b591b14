// Keeps the capture library non-empty while it has no writers of its own.
