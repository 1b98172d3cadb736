#include "db/migrations.h"

namespace pelko::server {
namespace {

// Any fixed number: the key of the session-level advisory lock.
constexpr long long kMigrationLock = 0x50656c6b6f31;

// Hidden tables live in the schema "auth"; the tables clients see keep the
// names they ask for. Hidden columns of visible tables are never named in a
// column list a client can reach. The role check of `uyelikler` is held to
// fixtures/roles.json by tests/server/roles_test.cpp; a step once shipped is
// never edited, so a new role needs a step of its own.
constexpr const char* kInitial = R"sql(
CREATE SCHEMA auth;

CREATE TABLE auth.users (
  id uuid PRIMARY KEY,
  email text NOT NULL UNIQUE,
  created_at timestamptz NOT NULL
);

-- A sign-in code and its paste-link token, both kept only as keyed hashes.
CREATE TABLE auth.codes (
  id bigserial PRIMARY KEY,
  email text NOT NULL,
  code_mac text NOT NULL,
  link_mac text NOT NULL UNIQUE,
  created_at timestamptz NOT NULL,
  expires_at timestamptz NOT NULL,
  failed_tries int NOT NULL DEFAULT 0
);
CREATE INDEX codes_email ON auth.codes (email);
CREATE INDEX codes_expires ON auth.codes (expires_at);

-- One row per verified login; its refresh chain is in auth.token_pairs.
CREATE TABLE auth.sign_ins (
  id uuid PRIMARY KEY,
  user_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
  created_at timestamptz NOT NULL,
  refreshed_at timestamptz NOT NULL,
  revoked_at timestamptz
);
CREATE INDEX sign_ins_user ON auth.sign_ins (user_id);
CREATE INDEX sign_ins_refreshed ON auth.sign_ins (refreshed_at);

-- Access and refresh token of one issue, as SHA-256 hex. `parent` is the
-- generation whose refresh token this pair replaced.
CREATE TABLE auth.token_pairs (
  sign_in uuid NOT NULL REFERENCES auth.sign_ins (id) ON DELETE CASCADE,
  generation int NOT NULL,
  parent int,
  access_hash text NOT NULL UNIQUE,
  refresh_hash text NOT NULL UNIQUE,
  access_expires timestamptz NOT NULL,
  replaced_at timestamptz,
  revoked boolean NOT NULL DEFAULT false,
  PRIMARY KEY (sign_in, generation)
);
CREATE INDEX token_pairs_expires ON auth.token_pairs (access_expires);

-- Fixed-window counters; `bucket` is a keyed hash, never an address.
CREATE TABLE auth.rate_counters (
  bucket text NOT NULL,
  window_start timestamptz NOT NULL,
  window_end timestamptz NOT NULL,
  hits int NOT NULL,
  PRIMARY KEY (bucket, window_start)
);
CREATE INDEX rate_counters_end ON auth.rate_counters (window_end);

CREATE TABLE profiller (
  kullanici uuid PRIMARY KEY REFERENCES auth.users (id) ON DELETE CASCADE,
  eposta text NOT NULL,
  acik_anahtar text NOT NULL
);

-- `yazan_oturum`: the sign-in that last wrote the package; only it may then
-- publish the profile.
CREATE TABLE profil_kurtarma (
  kullanici uuid PRIMARY KEY REFERENCES auth.users (id) ON DELETE CASCADE,
  paket text NOT NULL,
  yazan_oturum uuid NOT NULL,
  guncelleme timestamptz NOT NULL
);

-- `surum_sayaci`: the unit's record-version counter, taken under the row
-- lock so that one unit's versions commit in order.
CREATE TABLE birimler (
  id uuid PRIMARY KEY,
  olusturan uuid NOT NULL,
  anahtar_surumu int NOT NULL DEFAULT 1,
  surum_sayaci bigint NOT NULL DEFAULT 0,
  olusturma timestamptz NOT NULL
);
CREATE INDEX birimler_olusturan ON birimler (olusturan);

CREATE TABLE uyelikler (
  birim uuid NOT NULL REFERENCES birimler (id) ON DELETE CASCADE,
  eposta text NOT NULL,
  kullanici uuid REFERENCES auth.users (id) ON DELETE CASCADE,
  rol text NOT NULL CHECK (rol IN ('sahip', 'duzenleyici', 'muhasebeci', 'goruntuleyici')),
  sarili_anahtar text,
  anahtar_surumu int,
  davet_eden uuid NOT NULL,
  olusturma timestamptz NOT NULL,
  PRIMARY KEY (birim, eposta)
);
CREATE INDEX uyelikler_kullanici ON uyelikler (kullanici);
CREATE INDEX uyelikler_davet ON uyelikler (eposta) WHERE kullanici IS NULL;

CREATE TABLE kayitlar (
  birim uuid NOT NULL REFERENCES birimler (id) ON DELETE CASCADE,
  varlik text NOT NULL,
  id text NOT NULL,
  sifreli text NOT NULL,
  anahtar_surumu int NOT NULL,
  silindi boolean NOT NULL DEFAULT false,
  surum bigint NOT NULL,
  PRIMARY KEY (birim, varlik, id)
);
CREATE INDEX kayitlar_surum ON kayitlar (birim, surum);

CREATE TABLE eslestirmeler (
  id uuid PRIMARY KEY,
  paket text,
  olusturan uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
  olusturma timestamptz NOT NULL
);
CREATE INDEX eslestirmeler_olusturma ON eslestirmeler (olusturma);
CREATE INDEX eslestirmeler_olusturan ON eslestirmeler (olusturan);

CREATE TABLE hata_raporlari (
  id bigserial PRIMARY KEY,
  olusturma timestamptz NOT NULL,
  platform text,
  surum text,
  tur text,
  mesaj text,
  yigin text,
  yer text
);
)sql";

// Which client asked for a code (a keyed hash of its network): a new code
// replaces only the one the same client asked for, so that a code asked from
// elsewhere for someone's address never takes away the one they asked for.
constexpr const char* kCodeRequester = R"sql(
ALTER TABLE auth.codes ADD COLUMN requester text NOT NULL DEFAULT '';
CREATE INDEX codes_email_requester ON auth.codes (email, requester);
)sql";

// The server processes running on this database, each known by the backend
// process of a connection it keeps open while it runs: what they must agree
// on (a digest of their keys keyed by the code key, never a key) and how many
// database connections each may open.
constexpr const char* kServerProcesses = R"sql(
CREATE TABLE auth.server_processes (
  backend_pid int PRIMARY KEY,
  keys_digest text NOT NULL,
  connections int NOT NULL,
  started_at timestamptz NOT NULL
);
)sql";

}  // namespace

const std::vector<Migration>& migrations() {
  static const std::vector<Migration> all = {
      {1, kInitial},
      {2, kCodeRequester},
      {3, kServerProcesses},
  };
  return all;
}

void migrate(pqxx::connection& connection) {
  auto exec_alone = [&connection](const std::string& sql) {
    pqxx::nontransaction t(connection);
    t.exec(sql);
  };
  exec_alone("SELECT pg_advisory_lock(" + std::to_string(kMigrationLock) + ")");
  try {
    int have = 0;
    {
      pqxx::nontransaction t(connection);
      t.exec(
          "CREATE TABLE IF NOT EXISTS schema_migrations (version int PRIMARY KEY, applied_at timestamptz NOT NULL DEFAULT "
          "now())");
      have = t.exec1("SELECT coalesce(max(version), 0) FROM schema_migrations")[0].as<int>();
    }
    for (const auto& m : migrations()) {
      if (m.version <= have) continue;
      pqxx::work step(connection);
      step.exec(m.sql);
      step.exec_params("INSERT INTO schema_migrations (version) VALUES ($1)", m.version);
      step.commit();
    }
  } catch (...) {
    exec_alone("SELECT pg_advisory_unlock(" + std::to_string(kMigrationLock) + ")");
    throw;
  }
  exec_alone("SELECT pg_advisory_unlock(" + std::to_string(kMigrationLock) + ")");
}

}  // namespace pelko::server
