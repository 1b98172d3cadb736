// CSV text into rows of field texts. The separator is found, not asked for:
// Turkish spreadsheets write ";", others "," or TAB.

const SEPARATORS = [';', '\t', ','] as const;
type Separator = (typeof SEPARATORS)[number];

// Lines looked at when choosing the separator. A title line ("Kartlarım",
// "Borçlar, 2026") or a blank line above the header must not decide it, so
// the choice takes the widest of several lines, not the first alone.
const SEPARATOR_SAMPLE_LINES = 10;

/** The rows of a CSV text, each with the row of the file it stands on. */
export interface NumberedRows {
  rows: string[][];
  /**
   * The 1-based row of the file each row stands on, as a spreadsheet program
   * numbers it: blank and separator-only lines count, and a line break inside
   * a quoted field does not start a row.
   */
  lines: number[];
}

export function parseCsv(text: string): string[][] {
  return parseNumberedCsv(text).rows;
}

export function parseNumberedCsv(text: string): NumberedRows {
  const body = text.startsWith('\uFEFF') ? text.slice(1) : text;
  const separator = chooseSeparator(body);
  const rows: string[][] = [];
  const lines: number[] = [];
  let line = 1;
  let row: string[] = [];
  let field = '';
  let quoted = false;

  const endRow = (): void => {
    row.push(field);
    field = '';
    if (row.some((f) => f.trim() !== '')) {
      rows.push(row);
      lines.push(line);
    }
    row = [];
    line += 1;
  };

  // Plain stretches are copied whole, up to the next character that matters.
  const special = new RegExp(`[${separator}\r\n"]`, 'g');
  let i = 0;
  while (i < body.length) {
    if (quoted) {
      const quote = body.indexOf('"', i);
      if (quote === -1) {
        field += body.slice(i);
        break;
      }
      field += body.slice(i, quote);
      if (body[quote + 1] === '"') {
        field += '"';
        i = quote + 2;
      } else {
        quoted = false;
        i = quote + 1;
      }
      continue;
    }
    special.lastIndex = i;
    const found = special.exec(body);
    if (found === null) {
      field += body.slice(i);
      break;
    }
    field += body.slice(i, found.index);
    i = found.index + 1;
    const ch = found[0];
    if (ch === '"') quoted = true;
    else if (ch === separator) {
      row.push(field);
      field = '';
    } else {
      if (ch === '\r' && body[i] === '\n') i += 1;
      endRow();
    }
  }
  endRow();
  return { rows, lines };
}

/**
 * The separator that splits some line among the first non-blank ones into the
 * most pieces; ties go to ";", then TAB, then ",". Quotes are not looked at.
 * A line ends at LF or CR LF only: a lone CR stays inside it. With none of the
 * three anywhere, ";".
 */
function chooseSeparator(text: string): Separator {
  const most = new Map<Separator, number>(SEPARATORS.map((s) => [s, 1]));
  let seen = 0;
  let start = 0;
  while (seen < SEPARATOR_SAMPLE_LINES && start < text.length) {
    const lf = text.indexOf('\n', start);
    const end = lf === -1 ? text.length : lf;
    const line = text.slice(start, end > start && text[end - 1] === '\r' && lf !== -1 ? end - 1 : end);
    start = end + 1;
    if (line.trim() === '') continue;
    seen += 1;
    for (const s of SEPARATORS) most.set(s, Math.max(most.get(s)!, line.split(s).length));
  }
  let best: Separator = ';';
  for (const s of SEPARATORS) if (most.get(s)! > most.get(best)!) best = s;
  return best;
}
