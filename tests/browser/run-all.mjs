// Runs every *.test.mjs file, a few at a time: each file has its own server, data
// folder and browser profile, and most of a file's time is spent waiting on the
// page. A file's report is printed whole when it ends; the exit status is 1 when
// any file failed. KALMEO_BROWSER_JOBS sets how many run at once.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const files = fs.readdirSync(here).filter((f) => f.endsWith('.test.mjs')).sort();
const jobs = Math.max(1, Number(process.env.KALMEO_BROWSER_JOBS) || 3);

function run(file) {
  return new Promise((resolve) => {
    const started = Date.now();
    const child = spawn(process.execPath, ['--test', file], { cwd: here, stdio: ['ignore', 'pipe', 'pipe'] });
    const output = [];
    child.stdout.on('data', (d) => output.push(d));
    child.stderr.on('data', (d) => output.push(d));
    child.on('close', (code, signal) => {
      const seconds = Math.round((Date.now() - started) / 1000);
      process.stdout.write(`\n=== ${file}: ${code === 0 ? 'passed' : 'FAILED'} in ${seconds} s\n`);
      process.stdout.write(Buffer.concat(output));
      resolve(code === 0 && !signal);
    });
  });
}

const queue = [...files];
const failed = [];
await Promise.all(Array.from({ length: Math.min(jobs, files.length) }, async () => {
  for (let file; (file = queue.shift()) !== undefined;) {
    if (!(await run(file))) failed.push(file);
  }
}));
if (failed.length) {
  process.stdout.write(`\nFailed: ${failed.join(', ')}\n`);
  process.exit(1);
}
process.stdout.write(`\nAll ${files.length} files passed.\n`);
