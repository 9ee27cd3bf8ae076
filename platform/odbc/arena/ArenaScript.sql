-- The arena script: what "create database [X]" runs in every new database of the data source.
--
-- The part before the first "-- procedure" line runs as it stands. Each "-- procedure NAME @a, @b int, ..." line
-- starts a stored procedure whose body runs to the next such line. The driver keeps the body in vx_procedures
-- and runs it, in a savepoint, with the call's arguments bound in order to the named parameters; an argument
-- of a parameter with a number type is checked and converted as a column of that type takes a value. The
-- result set of the call is that of the body's last statement. NULL text arguments mean ''.
--
-- ArenaScript.tsql is the same for a real server.

create table vx_procedures (
  name text collate nocase primary key,
  params text not null,
  body text not null
);

-- One row per save of a table: the save's id (the DravelId of its rows) and what it was saved as.
-- SaveNumber grows with every save, so the latest save of a name is known without a clock.
create table TableIndex (
  TableId integer primary key autoincrement,
  Genre nvarchar(128) collate nocase not null,
  Categories nvarchar(400) collate nocase not null,
  Name nvarchar(256) collate nocase not null,
  Type nvarchar(50) collate nocase not null,
  Edition integer not null,
  Protocol nvarchar(100) collate nocase,
  Version integer,
  Flags integer,
  SaveNumber integer not null,
  unique (Genre, Categories, Name, Type, Edition)
);

-- The cells of every saved table; RowNumber keeps the order the rows were inserted in, which a load needs.
create table TableData (
  RowNumber integer primary key,
  DravelId integer not null,
  TableId integer not null,
  Tag text collate nocase,
  Item integer,
  Value text collate nocase,
  RelatedTableId integer,
  AttributeTableId integer
);
create index TableDataByDravel on TableData (DravelId, RowNumber);

-- Who holds which role in a genre.
create table GenreRoles (
  Genre nvarchar(128) collate nocase not null,
  UserName nvarchar(256) collate nocase not null,
  Role nvarchar(100) collate nocase not null,
  primary key (Genre, UserName, Role)
);

-- procedure VX_GetDravelId @name, @genre, @categories, @type, @protocol, @version int, @flags int, @edition int
-- Records the save and answers its id; a save of the same genre, categories, name, type and edition keeps its
-- id and loses its earlier rows.
insert into TableIndex (Genre, Categories, Name, Type, Edition, Protocol, Version, Flags, SaveNumber)
values (coalesce(@genre, ''), coalesce(@categories, ''), coalesce(@name, ''), coalesce(@type, ''),
        coalesce(@edition, 0), coalesce(@protocol, ''), @version, @flags,
        (select coalesce(max(SaveNumber), 0) + 1 from TableIndex))
on conflict (Genre, Categories, Name, Type, Edition) do update set
  Protocol = excluded.Protocol, Version = excluded.Version, Flags = excluded.Flags,
  SaveNumber = excluded.SaveNumber;
delete from TableData
where DravelId = (select TableId from TableIndex
                  where Genre = coalesce(@genre, '') and Categories = coalesce(@categories, '')
                    and Name = coalesce(@name, '') and Type = coalesce(@type, '')
                    and Edition = coalesce(@edition, 0));
select TableId from TableIndex
where Genre = coalesce(@genre, '') and Categories = coalesce(@categories, '')
  and Name = coalesce(@name, '') and Type = coalesce(@type, '') and Edition = coalesce(@edition, 0);

-- procedure VX_ReadDravelId @name, @genre, @categories, @type, @edition int
-- The id of the save a load reads (see VX_ReadDravel).
select TableId from TableIndex
where Genre = coalesce(@genre, '') and Categories = coalesce(@categories, '') and Name = coalesce(@name, '')
  and (Type = coalesce(@type, '') or Type = 'Editions')
  and (coalesce(@edition, 0) = 0 or Edition = @edition)
order by SaveNumber desc
limit 1;

-- procedure VX_ReadDravel @name, @genre, @categories, @type, @edition int
-- The rows of a save in insertion order. Edition 0 reads the latest save of the name, whether it was recorded
-- under its type or as an edition (an audited save records only its edition); edition n reads that edition.
select TableId, Tag, Item, Value, RelatedTableId, AttributeTableId from TableData
where DravelId = (select TableId from TableIndex
                  where Genre = coalesce(@genre, '') and Categories = coalesce(@categories, '')
                    and Name = coalesce(@name, '')
                    and (Type = coalesce(@type, '') or Type = 'Editions')
                    and (coalesce(@edition, 0) = 0 or Edition = @edition)
                  order by SaveNumber desc
                  limit 1)
order by RowNumber;

-- procedure VX_GetGenres
select distinct Genre from TableIndex order by Genre;

-- procedure VX_GetCategories @genre, @categories, @type
-- Every category path of the genre holding a table of the type; the caller picks those below its request.
select distinct Categories from TableIndex
where Genre = coalesce(@genre, '')
  and (coalesce(@type, '') = '' or Type = @type or Type = 'Editions')
order by Categories;

-- procedure VX_GetDravels @genre, @categories, @type
-- The names saved at the category path; for the type 'Editions' each edition as name.edition.
select case when coalesce(@type, '') = 'Editions' collate nocase then Name || '.' || Edition else Name end
         as DravelId
from TableIndex
where Genre = coalesce(@genre, '') and Categories = coalesce(@categories, '')
  and (Type = 'Editions' or (coalesce(@type, '') <> 'Editions' collate nocase and Type = coalesce(@type, '')))
group by 1
order by min(Name), min(Edition);

-- procedure VX_ListUsers @category, @reserved, @genre
-- Roles are held per genre; an empty genre lists every genre's.
select Genre, UserName as "User", Role from GenreRoles
where coalesce(@genre, '') = '' or Genre = @genre
order by Genre, UserName, Role;

-- procedure VX_SetGenreRole @genre, @reserved, @user, @role, @action, @priorRole
-- Actions: Add (also an empty action), Remove, and Update (the prior role is replaced by the role).
-- Status is empty on success, else the reason.
delete from GenreRoles
where coalesce(@user, '') <> '' and coalesce(@role, '') <> ''
  and Genre = coalesce(@genre, '') and UserName = @user
  and ((lower(coalesce(@action, '')) = 'remove' and Role = @role)
    or (lower(coalesce(@action, '')) = 'update' and Role = coalesce(@priorRole, '')));
insert or ignore into GenreRoles (Genre, UserName, Role)
select coalesce(@genre, ''), @user, @role
where coalesce(@user, '') <> '' and coalesce(@role, '') <> ''
  and lower(coalesce(@action, '')) in ('', 'add', 'update');
select case
         when coalesce(@user, '') = '' then 'No user given'
         when coalesce(@role, '') = '' then 'No role given'
         when lower(coalesce(@action, '')) not in ('', 'add', 'remove', 'update')
           then 'Unknown action ' || @action
         else ''
       end as Status;
