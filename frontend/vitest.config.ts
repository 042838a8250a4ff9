import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    environment: "happy-dom",
    include: ["src/**/*.test.{ts,tsx}"],
    setupFiles: ["src/lib/test_setup.ts"],
    // Each file still gets its own module graph and environment; worker threads start and
    // share transforms more cheaply than child processes. One worker per processor: the
    // default leaves one idle, which on a 2-core machine halves the stage's throughput.
    pool: "threads",
    maxWorkers: "100%",
  },
});
