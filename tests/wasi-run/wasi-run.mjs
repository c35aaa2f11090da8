// SPDX-License-Identifier: ISC
// Runs a WASI command module under node's node:wasi (preview1), as any
// WASI runtime would (see wasi-host.mjs): standard input, output and error
// as they are (but node opens a closed one on /dev/null before the module
// starts), and no folder opened.
// usage: node --no-warnings wasi-run.mjs MODULE [ARG...]
import { WASI } from 'node:wasi';
import { run } from './wasi-host.mjs';

await run('wasi-run.mjs', (args, env) => {
	const wasi = new WASI({ version: 'preview1', args, env, returnOnExit: true });
	return { imports: wasi.wasiImport, start: (instance) => wasi.start(instance) };
});
