-- The two roles of the server database.
--
--   lanvik_owner   owns the database, the schema lanvik and every object in it; provisioning
--                  and test fixtures connect with it.
--   lanvik_client  what every copy of the program connects with; its password is public.
--                  SELECT on public data and EXECUTE on the API functions (schema.sql,
--                  functions.sql), nothing else. A connection limit keeps one user from
--                  taking every connection.
--   lanvik_pool    what the connection pool (PgBouncer, in front of the server) logs in with
--                  for all the clients it serves. A member of lanvik_client: the same rights,
--                  nothing more. Its password lives only on the server host (the pool's
--                  configuration); it logs in over the server's local socket only.
--   lanvik_condition, lanvik_console
--                  cannot log in; they own the functions that run a category condition
--                  (reads 总题库 only) and the author's SQL console. lanvik_owner is a member
--                  so that it can hand those functions to them.
--
-- Run first, as a superuser (or a role with CREATEROLE), before the database exists. Plain
-- SQL without psql commands, safe to run again. The passwords come from two session
-- settings that the caller sets beforehand, so that no password is written in this file:
--
--   SELECT set_config('lanvik.owner_password', '<password>', false);
--   SELECT set_config('lanvik.client_password', '<password>', false);
--   SELECT set_config('lanvik.pool_password', '<password>', false);     -- with a pool only
--
-- An empty or missing setting leaves that role's password as it is (a new role then has
-- none and cannot log in over the network until one is set).

DO $$
DECLARE
    r record;
    created boolean;
BEGIN
    FOR r IN SELECT * FROM (VALUES ('lanvik_owner', current_setting('lanvik.owner_password', true)),
                                   ('lanvik_client', current_setting('lanvik.client_password', true)),
                                   ('lanvik_pool', current_setting('lanvik.pool_password', true)))
                           AS v(name, password) LOOP
        created := NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = r.name);
        IF created THEN
            -- Without SUPERUSER, CREATEDB, CREATEROLE, REPLICATION or BYPASSRLS: the defaults.
            EXECUTE format('CREATE ROLE %I LOGIN', r.name);
        ELSE
            EXECUTE format('ALTER ROLE %I LOGIN', r.name);
        END IF;
        IF coalesce(r.password, '') <> '' THEN
            EXECUTE format('ALTER ROLE %I PASSWORD %L', r.name, r.password);
        ELSIF created THEN
            RAISE NOTICE 'role % has no password yet', r.name;
        END IF;
    END LOOP;
END
$$;

DO $$
DECLARE
    name text;
BEGIN
    FOREACH name IN ARRAY ARRAY['lanvik_condition', 'lanvik_console'] LOOP
        IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = name) THEN
            EXECUTE format('CREATE ROLE %I NOLOGIN', name);
        END IF;
        EXECUTE format('ALTER ROLE %I NOLOGIN', name);
        EXECUTE format('GRANT %I TO lanvik_owner', name);
    END LOOP;
END
$$;

-- Connections of the shared role: the owner's number (lanvik.client_connection_limit, default
-- 150), below the server's max_connections.
DO $$
BEGIN
    EXECUTE format('ALTER ROLE lanvik_client CONNECTION LIMIT %s',
                   coalesce(nullif(current_setting('lanvik.client_connection_limit', true), '')::integer,
                            150));
END
$$;

-- The client finds our tables without naming the schema, whatever database default applies,
-- and a forgotten open transaction does not hold its locks for ever.
ALTER ROLE lanvik_client SET search_path = lanvik, public;
ALTER ROLE lanvik_client SET idle_in_transaction_session_timeout = '5min';

-- The pool role: the client's rights through membership, its own connection limit (the
-- pool's server connections: lanvik.pool_connection_limit, default 40), and the same
-- defaults as the client role. The pool's connect_query and reset query set the session
-- settings again; `lanvik-admin server check` reports any other default set on these roles
-- (a client through the pool may set its role's own defaults) and `server repair` removes it.
GRANT lanvik_client TO lanvik_pool;
DO $$
BEGIN
    EXECUTE format('ALTER ROLE lanvik_pool CONNECTION LIMIT %s',
                   coalesce(nullif(current_setting('lanvik.pool_connection_limit', true), '')::integer,
                            40));
END
$$;
ALTER ROLE lanvik_pool SET search_path = lanvik, public;
ALTER ROLE lanvik_pool SET idle_in_transaction_session_timeout = '5min';
