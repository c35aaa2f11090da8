// SPDX-License-Identifier: ISC
// What both WASI runners (wasi-run.mjs on node:wasi, wasi-shim/
// wasi-run-shim.mjs on browser_wasi_shim) do alike, around the host that
// each gives: the command line, the module run with the arguments and the
// environment it is given, its status as the runner's, and the trace.
// Where ZQ_WASI_TRACE names a file, every WASI call the module makes is
// recorded there, a line a call, as strace records system calls: each
// argument as a number (an address, for what the call reads or writes),
// an iovec list as its buffers, and the result.
//
//   fd_write(1, ["\x50"], 1, 65532) = 0
//   proc_exit(0)
//
// The setting is the runner's own, and not in the module's environment.
import { closeSync, openSync, readFileSync, writeSync } from 'node:fs';
import { argv, env, exit } from 'node:process';

// host(args, env) gives {imports, start(instance) => status}.
export async function run(runner, host) {
	const [module, ...args] = argv.slice(2);
	if (module === undefined) {
		writeSync(2, `usage: ${runner} MODULE [ARG...]\n`);
		exit(2);
	}

	const { ZQ_WASI_TRACE: traced, ...moduleEnv } = env;
	const { imports: given, start } = host([module, ...args], moduleEnv);

	let memory;
	const imports = { ...given };
	const trace = traced ? openSync(traced, 'w') : null;
	if (trace !== null) {
		// Each buffer of an iovec list as a C string of hex escapes.
		const buffers = (iovs, count) => {
			const view = new DataView(memory.buffer);
			const shown = [];
			for (let i = 0; i < count; i++) {
				const at = view.getUint32(iovs + 8 * i, true);
				const length = view.getUint32(iovs + 8 * i + 4, true);
				const bytes = new Uint8Array(memory.buffer, at, length);
				shown.push('"' + Array.from(bytes, (b) =>
					'\\x' + b.toString(16).padStart(2, '0')).join('') + '"');
			}
			return '[' + shown.join(', ') + ']';
		};
		for (const [name, call] of Object.entries(given)) {
			imports[name] = (...values) => {
				const shown = values.map(String);
				if (name === 'fd_write' || name === 'fd_pwrite')
					shown[1] = buffers(values[1], values[2]);
				const line = `${name}(${shown.join(', ')})`;
				if (name === 'proc_exit')
					writeSync(trace, line + '\n');
				const result = call(...values);
				if (name !== 'proc_exit')
					writeSync(trace, `${line} = ${result}\n`);
				return result;
			};
		}
	}

	const compiled = await WebAssembly.compile(readFileSync(module));
	const instance = await WebAssembly.instantiate(compiled,
		{ wasi_snapshot_preview1: imports });
	memory = instance.exports.memory;
	const status = start(instance);
	if (trace !== null)
		closeSync(trace);
	exit(status);
}
