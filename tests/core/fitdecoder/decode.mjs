// Decodes each FIT file named on the command line with fit-file-parser and prints, as one JSON object
// keyed by file name, the first session's fields the ride summary shows and the file's maker.
import { readFile } from 'node:fs/promises'
import { basename } from 'node:path'
import FitParser from 'fit-file-parser'

const out = {}
for (const path of process.argv.slice(2)) {
  const parser = new FitParser({ force: true, mode: 'list' })
  try {
    const data = await parser.parseAsync(await readFile(path))
    const session = data.sessions?.[0]
    out[basename(path)] = {
      session: session ? {
        sport: session.sport ?? null,
        sub_sport: session.sub_sport ?? null,
        start_time: session.start_time ? new Date(session.start_time).getTime() / 1000 : null,
        total_elapsed_time: session.total_elapsed_time ?? null,
        total_timer_time: session.total_timer_time ?? null,
        total_distance: session.total_distance ?? null,
        avg_power: session.avg_power ?? null,
      } : null,
      manufacturer: data.file_ids?.[0]?.manufacturer ?? data.file_id?.manufacturer ?? null,
    }
  } catch (error) {
    out[basename(path)] = { error: String(error) }
  }
}
process.stdout.write(JSON.stringify(out))
