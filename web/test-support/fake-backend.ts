// For tests: the hosted backend's tables in memory, answering the REST calls
// the sync code makes in the service's query grammar, with the server rules
// those calls rely on: record versions counted per unit, unique keys (409),
// records only of the entities the service keeps (403),
// the unit's key version only raised one step at a time, rows under an older
// key version than the unit's refused, payments written once, a record row
// made from a version the record no longer has refusing its whole call (409
// "surum_cakismasi"). Every call is recorded; a hook may fail a call or
// replace its answer.

import type { BackendClient, RestOptions } from '../sync/backend/backend-client';
import { SunucuHatasi } from '../sync/backend/sunucu-hatasi';
import { restOnlyClient } from './rest-only-client';

export type Row = Record<string, unknown>;

export interface FakeUser {
  id: string;
  eposta: string;
}

export interface Call {
  user: string;
  method: string;
  table: string;
  query: Record<string, string>;
  body: unknown;
}

/** Throws to fail the call; yields { reply } to answer in the backend's place. */
export type CallHook = (call: Call) => { reply: unknown } | void;

const UNIQUE: Record<string, string[]> = {
  profiller: ['kullanici'],
  profil_kurtarma: ['kullanici'],
  birimler: ['id'],
  uyelikler: ['birim', 'eposta'],
  kayitlar: ['birim', 'varlik', 'id'],
  eslestirmeler: ['id'],
};

const DEFAULTS: Record<string, Row> = {
  birimler: { anahtar_surumu: 1 },
  uyelikler: { kullanici: null, sarili_anahtar: null, anahtar_surumu: null },
  eslestirmeler: { paket: null },
};

function refused(status: number, message: string): SunucuHatasi {
  return new SunucuHatasi(status, String(status), message);
}

function parse(path: string): { table: string; query: Record<string, string> } {
  const [table, search = ''] = path.split('?') as [string, string?];
  const query: Record<string, string> = {};
  for (const pair of search.split('&').filter(Boolean)) {
    const at = pair.indexOf('=');
    query[pair.slice(0, at)] = decodeURIComponent(pair.slice(at + 1));
  }
  return { table, query };
}

function matches(row: Row, query: Record<string, string>): boolean {
  for (const [column, test] of Object.entries(query)) {
    if (['select', 'order', 'limit', 'on_conflict'].includes(column)) continue;
    const value = row[column];
    if (test === 'is.null') {
      if (value != null) return false;
    } else if (test === 'not.is.null') {
      if (value == null) return false;
    } else if (test.startsWith('eq.')) {
      if (value == null || String(value) !== test.slice(3)) return false;
    } else if (test.startsWith('gt.')) {
      if (!(Number(value) > Number(test.slice(3)))) return false;
    } else if (test.startsWith('in.(')) {
      if (!test.slice(4, -1).split(',').includes(String(value))) return false;
    } else throw refused(400, `unknown filter ${column}=${test}`);
  }
  return true;
}

const sameKey = (table: string, a: Row, b: Row) => (UNIQUE[table] ?? []).every((column) => a[column] === b[column]);

export class FakeBackend {
  readonly tables: Record<string, Row[]> = {
    profiller: [],
    profil_kurtarma: [],
    birimler: [],
    uyelikler: [],
    kayitlar: [],
    eslestirmeler: [],
  };
  readonly calls: Call[] = [];
  /** The entities whose records the service keeps; a newer service may keep more. */
  keptEntities = new Set([
    'owners', 'sources', 'card_terms', 'statements', 'obligations', 'balance_snapshots', 'rates',
    'overdraft_terms', 'overdraft_charges', 'overdraft_periods', 'fx_rates', 'holidays', 'payments', 'labels',
  ]);
  private readonly versions = new Map<string, number>();
  private created = 0;

  /** A signed-in client of this backend for the user. */
  client(user: FakeUser, hook?: CallHook): BackendClient {
    const rest = async (path: string, options: RestOptions = {}) => {
      const { table, query } = parse(path);
      const call: Call = { user: user.eposta, method: options.method ?? 'GET', table, query, body: structuredClone(options.body) };
      this.calls.push(call);
      const replaced = hook?.(call);
      if (replaced) return replaced.reply;
      const reply = this.answer(user, call, options.tercih ?? '');
      return reply === undefined ? null : structuredClone(reply);
    };
    return restOnlyClient(user, rest);
  }

  /** The calls of one kind, as "<method> <table>". */
  callsOf(user?: string): string[] {
    return this.calls.filter((call) => user === undefined || call.user === user).map((call) => `${call.method} ${call.table}`);
  }

  private answer(user: FakeUser, call: Call, prefer: string): unknown {
    const rows = this.tables[call.table];
    if (!rows) throw refused(404, `no table ${call.table}`);
    switch (call.method) {
      case 'GET':
        return this.read(rows, call.query);
      case 'POST': {
        const merge = prefer.includes('merge-duplicates');
        if (call.table === 'kayitlar') this.checkVersions(call.body as Row[]);
        const written = (Array.isArray(call.body) ? call.body : [call.body]).map((row) => this.insert(call.table, row as Row, merge, user));
        return prefer.includes('return=representation') ? written : undefined;
      }
      case 'PATCH':
        for (const row of rows.filter((r) => matches(r, call.query))) this.patch(call.table, row, call.body as Row);
        return undefined;
      case 'DELETE':
        this.tables[call.table] = rows.filter((r) => !matches(r, call.query));
        return undefined;
      default:
        throw refused(405, call.method);
    }
  }

  private read(rows: Row[], query: Record<string, string>): Row[] {
    let out = rows.filter((row) => matches(row, query));
    if (query.order) {
      const [column, direction] = query.order.split('.') as [string, string];
      out = [...out].sort((a, b) => (Number(a[column]) - Number(b[column])) * (direction === 'desc' ? -1 : 1));
    }
    if (query.limit) out = out.slice(0, Number(query.limit));
    if (!query.select) return out;
    const columns = query.select.split(',');
    return out.map((row) => Object.fromEntries(columns.map((column) => [column, row[column] ?? null])));
  }

  private unitVersion(unitId: unknown): number {
    return (this.tables.birimler!.find((unit) => unit.id === unitId)?.anahtar_surumu as number | undefined) ?? 1;
  }

  private insert(table: string, given: Row, merge: boolean, user: FakeUser): Row {
    const rows = this.tables[table]!;
    const held = rows.find((row) => sameKey(table, row, given));
    if (held && !merge) throw refused(409, 'Bu kayıt zaten var.');
    if (table === 'kayitlar') return this.writeRecord(given, held);
    if (held) return Object.assign(held, given);
    const row: Row = { ...DEFAULTS[table], ...given };
    if (table === 'uyelikler') row.olusturma = ++this.created;
    if (table === 'birimler' && row.olusturan !== user.id) throw refused(403, 'Başkası adına birim açılamaz.');
    rows.push(row);
    return row;
  }

  /** A row made from a version (`temel_surum`; 0: none) the record no longer has refuses the whole call. */
  private checkVersions(rows: Row[]): void {
    const stale = rows.filter((given) => {
      if (given.temel_surum === undefined || given.temel_surum === null || given.varlik === 'payments') return false;
      const held = this.tables.kayitlar!.find((row) => sameKey('kayitlar', row, given));
      return (held?.surum ?? 0) !== given.temel_surum;
    });
    if (stale.length > 0) throw new SunucuHatasi(409, 'surum_cakismasi', 'Kayıt bu arada başka bir cihazda değişti; yeniden eşitle.');
  }

  private writeRecord({ temel_surum: _made, ...given }: Row, held: Row | undefined): Row {
    if (!this.keptEntities.has(given.varlik as string)) throw refused(403, `Bu kayıt türü eşitlenmez: ${String(given.varlik)}`);
    if ((given.anahtar_surumu as number) < this.unitVersion(given.birim)) throw refused(409, 'Anahtar sürümü eski.');
    // Payments are written once; only a rewrite under a newer key replaces one.
    if (held && held.varlik === 'payments' && (given.anahtar_surumu as number) <= (held.anahtar_surumu as number)) return held;
    const surum = (this.versions.get(given.birim as string) ?? 0) + 1;
    this.versions.set(given.birim as string, surum);
    const row = { ...given, surum };
    if (held) Object.assign(held, row);
    else this.tables.kayitlar!.push(row);
    return row;
  }

  private patch(table: string, row: Row, changes: Row): void {
    if (table === 'birimler' && 'anahtar_surumu' in changes && changes.anahtar_surumu !== (row.anahtar_surumu as number) + 1) {
      throw refused(409, 'Anahtar sürümü yalnız bir artırılabilir.');
    }
    Object.assign(row, changes);
  }
}
