create database [Ledger]
create database [Desks]
create table [Desks]..[Trades] ([Trade] nvarchar(20), [Desk] nvarchar(20), [Ccy] nvarchar(3), [Notional] float, [Price] float, [Value] float)
