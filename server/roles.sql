-- The two roles of the server database.
--
--   lanvik_owner   owns the database, the schema lanvik and every object in it; provisioning
--                  and test fixtures connect with it.
--   lanvik_client  what the program connects with: the table rights of the statements the
--                  program sends (granted in schema.sql), EXECUTE on the server functions
--                  (functions.sql), no DDL, no password hashes.
--
-- Run first, as a superuser (or a role with CREATEROLE), before the database exists. Plain
-- SQL without psql commands, safe to run again. The passwords come from two session
-- settings that the caller sets beforehand, so that no password is written in this file:
--
--   SELECT set_config('lanvik.owner_password', '<password>', false);
--   SELECT set_config('lanvik.client_password', '<password>', false);
--
-- An empty or missing setting leaves that role's password as it is (a new role then has
-- none and cannot log in over the network until one is set).

DO $$
DECLARE
    r record;
    created boolean;
BEGIN
    FOR r IN SELECT * FROM (VALUES ('lanvik_owner', current_setting('lanvik.owner_password', true)),
                                   ('lanvik_client', current_setting('lanvik.client_password', true)))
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

-- The client finds our tables without naming the schema, whatever database default applies,
-- and a forgotten open transaction does not hold its locks for ever.
ALTER ROLE lanvik_client SET search_path = lanvik, public;
ALTER ROLE lanvik_client SET idle_in_transaction_session_timeout = '5min';
