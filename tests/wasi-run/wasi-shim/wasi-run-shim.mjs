// SPDX-License-Identifier: ISC
// Runs a WASI command module under @bjorn3/browser_wasi_shim (installed
// here by `npm ci`), as wasi-run.mjs does under node:wasi, so that no
// result rests on one host alone.  The shim's own consoles buffer lines;
// here descriptors 0, 1 and 2 are the runner's own, each write made when
// the module makes it, and a failed one is the module's errno.
// usage: node --no-warnings wasi-run-shim.mjs MODULE [ARG...]
import { Fd, WASI, wasi } from '@bjorn3/browser_wasi_shim';
import { fstatSync, readSync, writeSync } from 'node:fs';
import { run } from '../wasi-host.mjs';

// node names a failed call's errno as POSIX does, and WASI drops the E.
const errno = (error) => wasi[`ERRNO_${String(error.code).slice(1)}`] ?? wasi.ERRNO_IO;

function kind(fd) {
	const stat = fstatSync(fd);
	if (stat.isCharacterDevice())
		return wasi.FILETYPE_CHARACTER_DEVICE;
	if (stat.isFile())
		return wasi.FILETYPE_REGULAR_FILE;
	if (stat.isFIFO() || stat.isSocket())
		return wasi.FILETYPE_SOCKET_STREAM;
	return wasi.FILETYPE_UNKNOWN;
}

class Descriptor extends Fd {
	constructor(fd, rights) {
		super();
		this.fd = fd;
		this.rights = rights;
	}

	fd_fdstat_get() {
		try {
			const fdstat = new wasi.Fdstat(kind(this.fd), 0);
			fdstat.fs_rights_base = BigInt(this.rights);
			return { ret: wasi.ERRNO_SUCCESS, fdstat };
		} catch (error) {
			return { ret: errno(error), fdstat: null };
		}
	}

	fd_read(size) {
		const data = new Uint8Array(size);
		try {
			const read = readSync(this.fd, data, 0, size, null);
			return { ret: wasi.ERRNO_SUCCESS, data: data.subarray(0, read) };
		} catch (error) {
			return { ret: errno(error), data: new Uint8Array() };
		}
	}

	fd_write(data) {
		try {
			return { ret: wasi.ERRNO_SUCCESS, nwritten: writeSync(this.fd, data) };
		} catch (error) {
			return { ret: errno(error), nwritten: 0 };
		}
	}
}

await run('wasi-run-shim.mjs', (args, env) => {
	const host = new WASI(args,
		Object.entries(env).map(([name, value]) => `${name}=${value}`),
		[new Descriptor(0, wasi.RIGHTS_FD_READ),
			new Descriptor(1, wasi.RIGHTS_FD_WRITE),
			new Descriptor(2, wasi.RIGHTS_FD_WRITE)],
		{ debug: false }); // else its own log, on the module's output

	return { imports: host.wasiImport, start: (instance) => host.start(instance) };
});
